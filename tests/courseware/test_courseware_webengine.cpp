/*
 * Runs the carried course in Qt WebEngine against a real courseware server and checks what the
 * reader would see and what the page may reach. The course is unpacked and served once, and the
 * server logs every answer it gives to a list under a mutex. Each test then opens its own view,
 * loads the start page, and asks the page questions by running scripts and waiting for their
 * results. Problems the engine reports arrive as signals and are gathered beside the view, so a
 * test can check at the end that there were none. Full screen, language, display size and the
 * finished course page are covered as well.
 */
#include "courseware_server/courseware_assets.h"
#include "courseware_server/courseware_server.h"
#include "host_api/plugin_registry.h"
#include "live_display_size.h"
#include "pages/courseware/courseware_page.h"
#include "web_engine_plugin_loader.h"
#include "webengine_view.h"

#include <QApplication>
#include <QDir>
#include <QVBoxLayout>
#include <QWebEngineView>
#include <QtTest>

#include <mutex>

using namespace orvy;

// The carried course in the real browser engine, headless: every request it
// makes is answered without error, its scripts raise nothing, it reaches no
// other address, and full screen comes and goes.
class TestCoursewareWebEngine : public QObject
{
    Q_OBJECT

    QString m_copy;
    // Started once and used by every view opened here. Its answers go on being logged for the
    // whole run, so m_served grows from test to test.
    std::unique_ptr<CoursewareServer> m_server;
    std::mutex m_mutex;
    QList<QPair<QString, int>> m_served;

    // Returns a copy made under the lock, so a test can walk through it while the server goes on
    // adding entries.
    QList<QPair<QString, int>> served()
    {
        std::lock_guard lock(m_mutex);
        return m_served;
    }

    // Works after initTestCase(), since the port is known once the server is listening. The same
    // text is handed to the view's settings and used to build its addresses.
    QString origin() const { return QStringLiteral("http://127.0.0.1:%1").arg(m_server->port()); }

    // Runs `script` in the page and waits for its result.
    static QVariant evaluate(WebEngineView &view, const QString &script)
    {
        // The result comes back through a callback, so the wait below has to keep the event loop
        // running. Scripts run for their effect end in "true", which gives the engine a plain
        // value to return.
        QVariant result;
        bool done = false;
        view.runJavaScript(script, [&](const QVariant &value) {
            result = value;
            done = true;
        });
        // After a timeout the result is an invalid QVariant. Callers read that as false, an empty
        // text or an empty list, so their own checks fail without a special case here.
        return QTest::qWaitFor([&] { return done; }, 20000) ? result : QVariant();
    }

    // Asks again until the answer is true, for states that the page reaches in its own time. A
    // script that gives no result counts as false.
    static bool waitForTruth(WebEngineView &view, const QString &script)
    {
        return QTest::qWaitFor([&] { return evaluate(view, script).toBool(); }, 20000);
    }

    // What one view has reported so far. The signal handlers keep a plain pointer to this object,
    // so it has to stay at one address, which is why it is created on the heap and handed around
    // by its owning pointer.
    struct Watched
    {
        std::unique_ptr<WebEngineView> view;
        QStringList scriptErrors;
        QList<QUrl> blocked;
        QStringList loadFailures;
        // A count and not a flag, so zero means that no load has finished yet.
        int finished = 0;
    };

    // Connects the handlers before anything is loaded, so not even the first message or refused
    // request is missed. The caller does the loading and must keep the result for as long as it
    // uses the view.
    std::unique_ptr<Watched> openView()
    {
        auto watched = std::make_unique<Watched>();
        watched->view = std::make_unique<WebEngineView>();
        WebEngineView &view = *watched->view;
        Watched *w = watched.get();
        connect(&view, &WebEngineView::consoleMessage, this,
                [w](int level, const QString &message, int line, const QString &source) {
                    if (level == 2) // error
                        w->scriptErrors
                            << QStringLiteral("%1 (%2:%3)").arg(message, source).arg(line);
                });
        connect(&view, &WebEngineView::requestBlocked, this,
                [w](const QUrl &url) { w->blocked << url; });
        connect(&view, &OrvyWebView::loadFailed, this,
                [w](const QString &error) { w->loadFailures << error; });
        connect(&view, &OrvyWebView::loadFinished, this, [w] { ++w->finished; });
        // Uses the settings of the real course page, so the tests meet the same limits on
        // addresses that the application sets.
        view.applySettings(CoursewarePage::webViewSettings(origin()));
        view.widget()->resize(1280, 800);
        view.widget()->show();
        return watched;
    }

private Q_SLOTS:
    void initTestCase()
    {
        // Checked first so that a build without the course fails with a clear message and not
        // later as a page that will not load.
        QVERIFY2(QFileInfo::exists(":/courseware/index.html"), "the course is not built into App");
        m_copy = CoursewareAssets::extractAssets();
        m_server = std::make_unique<CoursewareServer>(m_copy);
        m_server->setRequestObserver([this](const QString &path, int status) {
            std::lock_guard lock(m_mutex);
            m_served.append({ path, status });
        });
        m_server->listen();
    }

    void cleanupTestCase()
    {
        // The server goes before the folder it serves is removed.
        m_server.reset();
        QDir(m_copy).removeRecursively();
    }

    void courseLoadsWithoutFailedRequestOrScriptError()
    {
        auto watched = openView();
        WebEngineView &view = *watched->view;
        view.load(QUrl(origin() + "/index.html"));
        // Either outcome ends the wait. A failed load is then reported by the next line with its
        // text, not after thirty seconds without a reason.
        QTRY_VERIFY_WITH_TIMEOUT(watched->finished > 0 || !watched->loadFailures.isEmpty(), 30000);
        QCOMPARE(watched->loadFailures, QStringList());
        QVERIFY(waitForTruth(view, "document.readyState === 'complete'"));

        // Visit every lesson, so each one draws its maps and the quiz fetches
        // its questions; then wait for the quiz to show them.
        const QVariant tabs
            = evaluate(view, "Array.from(document.querySelectorAll('[role=tab]')).map(t => t.id)");
        QVERIFY(tabs.toStringList().size() >= 7);
        for (const QString &tab : tabs.toStringList())
            evaluate(view, QStringLiteral("document.getElementById('%1').click(); true").arg(tab));
        QVERIFY(waitForTruth(view, "document.querySelectorAll('#quiz-list button').length > 0"));
        // The landform maps really were drawn by the scripts.
        QVERIFY(
            evaluate(view, "document.querySelectorAll('svg path, canvas').length > 0").toBool());

        // Taken after the quiz has shown its buttons, so the requests made by the lessons are
        // already in it. The paths carry no leading slash.
        const auto log = served();
        QVERIFY(!log.isEmpty());
        QStringList failed;
        for (const auto &[path, status] : log) {
            if (status >= 400)
                failed << QStringLiteral("%1 %2").arg(status).arg(path);
        }
        // Comparing with an empty list, and not just counting, makes a failure print the status
        // and path of a request that went wrong.
        QCOMPARE(failed, QStringList());
        const auto servedPath = [&](const QString &path) {
            return std::any_of(log.begin(), log.end(),
                               [&](const auto &entry) { return entry.first == path; });
        };
        QVERIFY(servedPath("index.html"));
        QVERIFY(servedPath("data/quiz.json"));
        // Has to come before the probe below, which adds an error on purpose.
        QCOMPARE(watched->scriptErrors, QStringList());
        QCOMPARE(watched->blocked, QList<QUrl>());

        // And a script error would have been seen.
        evaluate(view, "setTimeout(() => { throw new Error('probe failure'); }); true");
        // The probe throws from a timer, outside the script that evaluate() runs, so it reaches
        // the console as an uncaught error some time after evaluate() has returned.
        QTRY_VERIFY_WITH_TIMEOUT(!watched->scriptErrors.isEmpty(), 20000);
        QVERIFY2(watched->scriptErrors.first().contains("probe failure"),
                 qPrintable(watched->scriptErrors.first()));
    }

    void otherAddressesAreBlocked()
    {
        // A second server on loopback stands for "anywhere else": it must
        // never see a request from the course's view.
        QTemporaryDir elsewhere;
        // The file really exists on the other server, so a request that got through would be
        // answered and counted.
        QFile file(elsewhere.filePath("x.png"));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("png");
        file.close();
        CoursewareServer other(elsewhere.path());
        // Atomic because the observer may be called from the server's thread while the test reads
        // the number here.
        std::atomic<int> otherRequests { 0 };
        other.setRequestObserver([&](const QString &, int) { ++otherRequests; });
        other.listen();
        const QString otherUrl = QStringLiteral("http://127.0.0.1:%1/x.png").arg(other.port());

        auto watched = openView();
        WebEngineView &view = *watched->view;
        view.load(QUrl(origin() + "/index.html"));
        QTRY_VERIFY_WITH_TIMEOUT(watched->finished > 0, 30000);

        // Tries two separate ways out, an image and a fetch. The failed fetch is caught in the
        // page, so its rejection does not turn into a script error of its own.
        evaluate(
            view,
            QStringLiteral("var i = new Image(); i.src = '%1'; fetch('%1').catch(() => {}); true")
                .arg(otherUrl));
        QTRY_VERIFY_WITH_TIMEOUT(watched->blocked.contains(QUrl(otherUrl)), 20000);
        // No new windows either: the engine gets none, so what the script
        // holds is a window that is closed at once.
        const int windows = QApplication::topLevelWidgets().size();
        evaluate(view,
                 QStringLiteral("window.__opened = window.open('%1'); true")
                     .arg(origin() + "/index.html"));
        // A refused window may show up in the script as null or as a window already closed, and
        // both count as refused.
        QVERIFY(waitForTruth(view, "window.__opened === null || window.__opened.closed"));
        QCOMPARE(QApplication::topLevelWidgets().size(), windows);
        // A link out is refused without taking the course off the screen.
        evaluate(view, QStringLiteral("location.href = '%1'; true").arg(otherUrl));
        QTRY_VERIFY_WITH_TIMEOUT(watched->blocked.count(QUrl(otherUrl)) >= 2, 20000);
        // Looks for a part of the course itself, because an error page could also report that it
        // is complete.
        QVERIFY(waitForTruth(
            view, "document.readyState === 'complete' && !!document.getElementById('tab-quiz')"));
        // The fragment is ignored, since moving between places within the page may change it
        // without leaving the page.
        QCOMPARE(view.url().adjusted(QUrl::RemoveFragment), QUrl(origin() + "/index.html"));
        QCOMPARE(otherRequests.load(), 0);
        QCOMPARE(watched->loadFailures, QStringList());
    }

    void fullScreenComesAndGoes()
    {
        auto watched = openView();
        WebEngineView &view = *watched->view;
        // Noted before full screen, so the last check can tell that the engine's view went back
        // into this very widget.
        QWidget *container = view.widget();
        view.load(QUrl(origin() + "/index.html"));
        QTRY_VERIFY_WITH_TIMEOUT(watched->finished > 0, 30000);

        // The spy has to exist before the script runs, or the first change could pass unseen.
        QSignalSpy changes(&view, &WebEngineView::fullScreenChanged);
        view.runJavaScript(QString::fromUtf8(CoursewarePage::kFullScreenScript));
        QTRY_COMPARE_WITH_TIMEOUT(changes.size(), 1, 20000);
        QCOMPARE(changes.at(0).at(0).toBool(), true);
        QVERIFY(view.isFullScreen());
        // In full screen the engine's view is a window in its own right, taken out of its
        // container. Leaving has to undo that as well as the window state.
        QVERIFY(view.engineView()->isWindow());
        QVERIFY(view.engineView()->windowState().testFlag(Qt::WindowFullScreen));

        view.runJavaScript("document.exitFullscreen(); true");
        QTRY_COMPARE_WITH_TIMEOUT(changes.size(), 2, 20000);
        QCOMPARE(changes.at(1).at(0).toBool(), false);
        QVERIFY(!view.engineView()->isWindow());
        QCOMPARE(view.engineView()->parentWidget(), container);
    }

    // The course follows the interface language through the reader's
    // preferred languages, at the same start address; its page colour is the
    // engine's background before the first paint.
    void theCourseSpeaksTheInterfaceLanguage_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("shown");
        QTest::newRow("English") << "en"
                                 << "en";
        QTest::newRow("Chinese") << "zh-CN"
                                 << "zh-CN";
    }
    void theCourseSpeaksTheInterfaceLanguage()
    {
        QFETCH(QString, language);
        QFETCH(QString, shown);
        auto watched = std::make_unique<Watched>();
        watched->view = std::make_unique<WebEngineView>();
        WebEngineView &view = *watched->view;
        // This test does not use openView(), because the language must be in the settings before
        // they are applied.
        OrvyWebViewSettings settings = CoursewarePage::webViewSettings(origin());
        settings.acceptLanguage = language;
        view.applySettings(settings);
        // Checked before load(), so the colour can only come from the settings and not from the
        // course's own styles.
        QCOMPARE(view.engineView()->page()->backgroundColor(), QColor(0xEA, 0xF0, 0xF7));
        view.widget()->resize(800, 600);
        view.widget()->show();
        bool finished = false;
        connect(&view, &OrvyWebView::loadFinished, this, [&] { finished = true; });
        view.load(QUrl(origin() + "/index.html"));
        QTRY_VERIFY_WITH_TIMEOUT(finished, 30000);
        QCOMPARE(evaluate(view, "navigator.languages[0]").toString(), language);
        // The display size reaches the course through Qt's own scale (run with
        // QT_SCALE_FACTOR=2 it reads 2), with no zoom of its own on top.
        QCOMPARE(evaluate(view, "window.devicePixelRatio").toDouble(),
                 view.engineView()->devicePixelRatioF());
        // Waits, because the page's scripts may set the language after the load has been reported
        // as finished.
        QVERIFY(waitForTruth(view,
                             QStringLiteral("document.documentElement.lang === '%1'").arg(shown)));
    }

    // A display size picked while the course is open reaches it too: the
    // window is made again at Qt's new scale and the page reads the new ratio.
    void theCourseFollowsANewDisplaySize()
    {
        auto watched = openView();
        WebEngineView &view = *watched->view;
        QWidget window;
        auto *column = new QVBoxLayout(&window);
        column->addWidget(view.widget());
        window.resize(800, 600);
        window.show();
        view.load(QUrl(origin() + "/index.html"));
        QTRY_VERIFY_WITH_TIMEOUT(watched->finished > 0, 30000);
        // The test counts on starting at a scale of 1. With another scale set from outside, the
        // ratios expected below would not hold.
        QCOMPARE(evaluate(view, "window.devicePixelRatio").toDouble(), 1.0);

        // The size is given in percent, so 200 has to appear in the page as a ratio of 2.
        QVERIFY(LiveDisplaySize::apply(window, 200));
        QVERIFY(QTest::qWaitForWindowExposed(&window, 20000));
        QVERIFY(waitForTruth(view, "window.devicePixelRatio === 2"));
        QVERIFY(waitForTruth(view, "document.title.length > 0"));
        // Goes back to 100 percent, which checks the way down as well and leaves the tests after
        // this one at the normal scale.
        QVERIFY(LiveDisplaySize::apply(window, 100));
        QVERIFY(waitForTruth(view, "window.devicePixelRatio === 1"));
        QVERIFY(watched->scriptErrors.isEmpty());
    }

    void coursewarePageShowsTheCourse()
    {
        // Declared before the page, which is given a pointer to it, so the registry is destroyed
        // after the page.
        OrvyPluginRegistry plugins;
        // Registered before the page is built, so the factory is there whenever the page asks for
        // a web view.
        plugins.registerWebViewFactory(WebEngineView::factory());
        CoursewarePage page(&plugins);
        page.resize(1280, 800);
        page.show();
        // Ends on an error as well as on a full load, and the next line then shows the error's
        // text by comparing it with an empty one.
        QTRY_VERIFY_WITH_TIMEOUT(page.loadProgress() == 1.0 || page.error(), 30000);
        QCOMPARE(page.error().value_or(QString()), QString());
        // The cast gives null for any other kind of web view, so this also proves that the page
        // took its view from the registered factory.
        auto *view = qobject_cast<WebEngineView *>(page.webView());
        QVERIFY(view);
        QCOMPARE(view->url().adjusted(QUrl::RemoveFragment), page.startUrl());
        QVERIFY(view->widget()->isVisible());
        QVERIFY(waitForTruth(*view, "document.title === '等高线地形 · 五大典型地貌判读'"));
    }
};

int main(int argc, char *argv[])
{
    // Comes before QApplication, because variables that Qt reads while starting up have no effect
    // if set later. That order is why main() is written out here and not left to a QtTest macro.
    orvy::WebEnginePluginLoader::prepareEnvironment();
    QApplication app(argc, argv);
    TestCoursewareWebEngine test;
    return QTest::qExec(&test, argc, argv);
}

#include "test_courseware_webengine.moc"
