/*
 * Runs the whole application against an address where nothing listens and checks the card it then
 * shows. Each data row writes a look file into a temporary home, points the environment at that
 * home and at a closed port, and only then builds the app. Once the shell reaches its backend-down
 * content, the test compares palette, title and button text with the row and works the details
 * button.
 */
#include "app/app_root.h"
#include "app/orvy_ui_app.h"
#include "common/launcher_look.h"
#include "core/palette.h"
#include "host_api/app_entry.h"
#include "shell/backend_down.h"
#include "shell/shell_page.h"
#include "support/closed_port.h"
#include "support/process_state.h"
#include "support/scoped_env.h"
#include "widgets/components/orvy_text.h"

#include <QAccessible>
#include <QPushButton>
#include <QTemporaryDir>
#include <QtTest>

using namespace orvy;

// With the backend away, the window still speaks and looks as the user last
// chose (the look the launcher remembers), in plain words, with the technical
// detail folded away until asked for.
class TestBackendDownLook : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Qt Test calls this before every data row and cleanup after it, so process-wide state from
    // one row is not carried into the next.
    void init() { OrvyTest::resetProcessState(); }
    void cleanup() { OrvyTest::resetProcessState(); }

    void lastChosenLanguageAndTheme_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("theme");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("details");
        QTest::addColumn<bool>("dark");

        // The two rows differ in both language and theme, so no single built-in default could pass
        // them both.
        QTest::newRow("English, light") << "en"
                                        << "light"
                                        << "The ORVY service is not running"
                                        << "Details" << false;
        QTest::newRow("Chinese, dark") << "zh-CN"
                                       << "dark"
                                       << "ORVY 服务没有运行"
                                       << "详细信息" << true;
    }
    void lastChosenLanguageAndTheme()
    {
        QFETCH(QString, language);
        QFETCH(QString, theme);
        QFETCH(QString, title);
        QFETCH(QString, details);
        QFETCH(bool, dark);

        // Declared ahead of the app, so the directory is deleted only after the app has been
        // destroyed.
        QTemporaryDir home;
        const LauncherLook look { language, theme, QStringLiteral("standard"), 100 };
        QVERIFY(look.write(home.filePath(QStringLiteral(".ORVY/launcher-look.json"))));
        OrvyTest::ScopedEnv homeEnv("ORVY_UI_HOME", home.path().toUtf8());
        OrvyTest::ScopedEnv base(
            "ORVY_UI_BASE_URL",
            QStringLiteral("http://127.0.0.1:%1").arg(OrvyTest::closedPort()).toUtf8());

        // The context keeps a plain pointer to this window, so the window is declared first and
        // outlives the app.
        QWidget window;
        window.resize(1024, 768);
        OrvyHostContext context;
        context.window = &window;
        OrvyUiApp app(context);
        window.show();
        auto *shell = qobject_cast<ShellPage *>(app.root()->shell());
        QVERIFY(shell);
        // The connection failure arrives through the event loop, so this keeps processing events
        // for up to 20 seconds until the content changes.
        QTRY_COMPARE_WITH_TIMEOUT(shell->content(), ShellPage::Content::BackendDown, 20000);
        ShellBackendDown *down = shell->backendDown();

        QCOMPARE(OrvyColors::isDark(), dark);
        QCOMPARE(down->accessibleName(), title);
        QStringList shown;
        for (const OrvyText *text : down->findChildren<OrvyText *>()) {
            // findChildren also returns hidden labels, so without this filter the folded technical
            // text could be counted as shown.
            if (text->isVisible())
                shown << text->text();
        }
        QVERIFY2(shown.contains(title), qPrintable(shown.join(u'\n')));
        // The failure's technical text is not among what shows at first.
        QVERIFY(!down->details()->isVisible());
        QVERIFY2(!shown.contains(down->errorText()), qPrintable(shown.join(u'\n')));
        QCOMPARE(down->detailsButton()->text(), details);
        // The button is a toggle: the first click unfolds the details and the second folds them
        // again.
        QTest::mouseClick(down->detailsButton(), Qt::LeftButton);
        QVERIFY(down->details()->isVisible());
        QTest::mouseClick(down->detailsButton(), Qt::LeftButton);
        QVERIFY(!down->details()->isVisible());
    }
};

QTEST_MAIN(TestBackendDownLook)
#include "test_backend_down_look.moc"
