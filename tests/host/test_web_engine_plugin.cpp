/*
 * Proves that the browser engine enters the process only once a web view is really asked for, then
 * that the loaded view works. The proof is the process's own memory map, so the slots depend on
 * their order: the earlier ones assert that the engine is absent, and the last one brings it in
 * through a courseware page. That last slot finally asks the page for its title by script, which
 * shows that the course was rendered and not merely that a widget exists.
 */
#include "host_api/plugin_registry.h"
#include "pages/courseware/courseware_page.h"
#include "web_engine_plugin_loader.h"

#include <QApplication>
#include <QFile>
#include <QtTest>

using namespace orvy;

// The host links nothing of the browser engine: the web-view plug-in library is
// loaded on the first request for a view, and the view it gives shows the
// course as one linked into the program would.
class TestWebEnginePlugin : public QObject
{
    Q_OBJECT

    static bool engineMapped()
    {
        QFile maps(QStringLiteral("/proc/self/maps"));
        // Linux lists mapped libraries here by path, so a substring search is enough. A map that
        // can't be opened counts as not loaded.
        return maps.open(QIODevice::ReadOnly) && maps.readAll().contains("libQt6WebEngineCore");
    }

    static QVariant evaluate(OrvyWebView &view, const QString &script)
    {
        QVariant result;
        bool done = false;
        view.runJavaScript(script, [&](const QVariant &value) {
            result = value;
            done = true;
        });
        // The answer comes through a callback, so the event loop must run until it does. Without
        // one in 20 seconds the result is an invalid QVariant, which reads as an empty title.
        return QTest::qWaitFor([&] { return done; }, 20000) ? result : QVariant();
    }

private Q_SLOTS:
    void initTestCase() { QVERIFY(!engineMapped()); }

    void aMissingLibraryGivesNoViewAndSaysWhy()
    {
        const OrvyWebViewFactory factory = WebEnginePluginLoader::lazyFactory(
            QStringLiteral("/nowhere/liborvy_webengine_plugin.so"));
        // The second round shows that a failed load still gives no view and warns again; each
        // ignoreMessage call covers one warning, and an expected warning that never comes fails
        // the test.
        for (int attempt = 0; attempt < 2; ++attempt) {
            QTest::ignoreMessage(
                QtWarningMsg, QRegularExpression("^cannot load the web view plug-in: .*nowhere"));
            QVERIFY(!factory(nullptr));
        }
        QVERIFY(!engineMapped());
    }

    void theEngineIsLoadedByTheFirstViewAndShowsTheCourse()
    {
        OrvyPluginRegistry plugins;
        plugins.registerWebViewFactory(WebEnginePluginLoader::lazyFactory());
        QVERIFY(!engineMapped());

        CoursewarePage page(&plugins);
        page.resize(1280, 800);
        page.show();
        QTRY_VERIFY_WITH_TIMEOUT(page.loadProgress() == 1.0 || page.error(), 30000);
        QCOMPARE(page.error().value_or(QString()), QString());
        QVERIFY(engineMapped());
        QVERIFY(page.webView());
        QVERIFY(page.webView()->widget()->isVisible());
        QTRY_COMPARE_WITH_TIMEOUT(evaluate(*page.webView(), "document.title").toString(),
                                  QStringLiteral("等高线地形 · 五大典型地貌判读"), 20000);
    }
};

int main(int argc, char *argv[])
{
    // Runs before QApplication exists, so what it prepares is in place when Qt starts.
    WebEnginePluginLoader::prepareEnvironment();
    QApplication app(argc, argv);
    TestWebEnginePlugin test;
    return QTest::qExec(&test, argc, argv);
}

#include "test_web_engine_plugin.moc"
