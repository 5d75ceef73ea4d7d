/*
 * Operates a real ShellPage with mouse and key events and reads back what it shows. Shell ties
 * together the environment, a controller with a hand-fired retry timer and the page, while Backend
 * supplies scripted replies that can be switched between working and failing. A click goes through
 * the sidebar to the controller, whose state decides whether the page area holds a spinner, the
 * backend-down screen or a cached page. Replies arrive through the event loop, so states that
 * depend on them are awaited with QTRY macros; what must change at once is checked directly.
 */
#include "support/fake_one_shot_timer.h"

#include "core/i18n.h"
#include "core/shell_controller.h"
#include "host_api/page_names.h"
#include "pages/courseware/courseware_page.h"
#include "pages/download/download_view.h"
#include "pages/home/home_view.h"
#include "pages/user/user_page.h"
#include "shell/backend_down.h"
#include "shell/nav_button.h"
#include "shell/shell_page.h"
#include "shell/sidebar.h"
#include "shell/update_bar.h"
#include "support/closed_port.h"
#include "support/process_state.h"
#include "support/scoped_env.h"
#include "support/scripted_http_server.h"
#include "support/task_runner.h"
#include "widgets/components/orvy_text.h"
#include "window_chrome/title_bar.h"
#include "window_chrome/window_button.h"

#include <QJsonObject>
#include <QProgressBar>
#include <QPushButton>
#include <QtTest>

using namespace orvy;

using namespace std::chrono_literals;
using OrvyTest::ScopedEnv;
using OrvyTest::ScriptedHttpServer;
using OrvyTest::ScriptedReply;

namespace {

// The sidebar shows the last two fields, as "v2.4.1" and "linux-x64"; before settings arrive it
// shows dashes.
QJsonObject settingsJson()
{
    return QJsonObject { { "language", "zh-CN" },
                         { "theme", "dark" },
                         { "version", "2.4.1" },
                         { "platform", "linux-x64" } };
}

// A scripted backend that can be switched on and off between start-ups.
struct Backend
{
    Backend()
    {
        server.listen();
        setUp(true);
        server.on("GET", "/api/user/me",
                  ScriptedReply::json(QJsonObject { { "message", "no user" } }, 401));
    }
    // May be called again while a shell is running: the new replies replace the old ones and the
    // address stays the same. The reply for the user, scripted once in the constructor, is not
    // touched.
    void setUp(bool up)
    {
        // Health always answers: a settings failure alone keeps the pages away.
        server.on("GET", "/api/health", ScriptedReply::json(QJsonObject { { "ok", true } }));
        server.on("GET", "/api/settings",
                  up ? ScriptedReply::json(settingsJson())
                     : ScriptedReply::json(QJsonObject { { "message", "backend asleep" } }, 503));
    }
    ScriptedHttpServer server;
};

// The members are built from top to bottom, so the environment is set before the controller
// exists, and the timer record outlives the controller that points to it.
struct Shell
{
    // Without a token the backend-down screen reports that there is none; with one it reports that
    // it is ready.
    explicit Shell(const QString &baseUrl, std::optional<QByteArray> token = std::nullopt)
        : tokenEnv("ORVY_UI_TOKEN", token)
        , baseUrlEnv("ORVY_UI_BASE_URL", baseUrl.toUtf8())
        , controller(0, std::make_unique<FakeOneShotTimer>(&timer))
    {
        page = new ShellPage(&controller);
        page->resize(1280, 800);
        // The page must be shown: isVisible() is false for any child of a hidden window, and many
        // checks below rest on it.
        page->show();
    }
    // Runs before the members are destroyed, so the page is gone before the controller whose
    // address it was given.
    ~Shell() { delete page; }

    // `index` counts the sidebar's buttons from 0 and must name an existing one. The real click
    // takes the same path as a user's.
    void press(int index)
    {
        QTest::mouseClick(page->sidebar()->navButtons()[index], Qt::LeftButton);
    }
    // Finds the cache key by comparing widgets. Keys have the form index:language, such as
    // "2:zh-CN"; the result is empty when the current page is not in the cache.
    QString currentKey() const
    {
        const auto keys = page->pageCacheKeys();
        for (const QString &key : keys) {
            if (page->cachedPage(key) == page->currentPage())
                return key;
        }
        return {};
    }

    ScopedEnv tokenEnv;
    ScopedEnv portEnv { "ORVY_UI_PORT", std::nullopt };
    // A directory that is not there, so that no endpoint file on the machine running the tests is
    // picked up.
    ScopedEnv homeEnv { "ORVY_UI_HOME", QByteArray("/nonexistent-orvy-home") };
    ScopedEnv baseUrlEnv;
    FakeOneShotTimer::Record timer;
    ShellController controller;
    ShellPage *page = nullptr;
};

} // namespace

class TestShellPage : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Brings the language back to zh-CN before each test and row, which cache keys such as
    // "0:zh-CN" and the Chinese labels below rely on.
    void init() { OrvyTest::resetProcessState(); }

    void backendAbsentThenRetried()
    {
        Backend backend;
        backend.setUp(false);
        Shell shell(backend.server.baseUrl());
        // Opening the shell starts up; until the answer, a spinner and "v—".
        QCOMPARE(shell.page->content(), ShellPage::Content::Spinner);
        QCOMPARE(shell.page->sidebar()->versionText(), QString("v—"));
        QCOMPARE(shell.page->sidebar()->platformText(), QString("—"));

        QTRY_COMPARE(shell.page->content(), ShellPage::Content::BackendDown);
        // This pointer is used again for the retry further down, after a page has been shown in
        // between: the screen is kept, not rebuilt.
        ShellBackendDown *down = shell.page->backendDown();
        QCOMPARE(down->errorText(), QString("backend asleep"));
        // Label, address and token state in one line. The shell was given no token, so the line
        // ends by saying that it is lacking.
        QCOMPARE(down->addressText(),
                 T("set.backend") + ": " + backend.server.baseUrl() + " · 缺少会话令牌");

        // The courseware works without the backend; the others wait for it.
        shell.press(1);
        QCOMPARE(shell.page->content(), ShellPage::Content::Page);
        QVERIFY(qobject_cast<CoursewarePage *>(shell.page->currentPage()));
        shell.press(2);
        QCOMPARE(shell.page->content(), ShellPage::Content::BackendDown);

        // Retry with the backend back: the entry last selected appears.
        backend.setUp(true);
        QTest::mouseClick(down->retryButton(), Qt::LeftButton);
        QTRY_COMPARE(shell.page->content(), ShellPage::Content::Page);
        // Entry 2 was pressed while the backend was down. The choice was kept and is what opens
        // now, not the entry 0 the shell started with.
        QCOMPARE(shell.currentKey(), QString("2:zh-CN"));
        QCOMPARE(shell.page->sidebar()->versionText(), QString("v2.4.1"));
        QCOMPARE(shell.page->sidebar()->platformText(), QString("linux-x64"));
    }

    // "Ready" says only that a token is there. Nothing listens on this port, so no backend can
    // have accepted it.
    void tokenStateOnTheBackendDownScreen()
    {
        Shell shell(QStringLiteral("http://127.0.0.1:%1").arg(OrvyTest::closedPort()),
                    QByteArray("abc"));
        QTRY_COMPARE(shell.page->content(), ShellPage::Content::BackendDown);
        QVERIFY(shell.page->backendDown()->addressText().endsWith(" · 令牌已就绪"));
        QVERIFY(shell.page->backendDown()->errorText().startsWith("无法连接后端（"));
    }

    void theBackendDownScreenSaysWhatToDo_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("expected");
        // Plain words first; how the backend is set up waits under "Details".
        QTest::newRow("Chinese") << "zh-CN"
                                 << "启动器需要它来列出和打开模型";
        QTest::newRow("English") << "en"
                                 << "The launcher needs it to list and open models";
    }
    void theBackendDownScreenSaysWhatToDo()
    {
        QFETCH(QString, language);
        QFETCH(QString, expected);
        // Set before the shell is built. With no backend no settings arrive that could switch the
        // language again.
        I18n::setLanguage(language);
        Shell shell(QStringLiteral("http://127.0.0.1:%1").arg(OrvyTest::closedPort()));
        QTRY_COMPARE(shell.page->content(), ShellPage::Content::BackendDown);
        // Read as the user reads it: a visible text on the screen, in their language.
        QStringList shown;
        // A text inside a closed section counts as hidden, because isVisible() also depends on the
        // parents. So the sentence must be readable without opening "Details".
        for (const OrvyText *text : shell.page->backendDown()->findChildren<OrvyText *>()) {
            if (text->isVisible())
                shown << text->text();
        }
        QVERIFY2(std::any_of(shown.cbegin(), shown.cend(),
                             [&](const QString &t) { return t.startsWith(expected); }),
                 qPrintable(shown.join(u'\n')));
        I18n::setLanguage(QStringLiteral("zh-CN"));
    }

    void pagesAreCreatedOnceAndKept()
    {
        Backend backend;
        Shell shell(backend.server.baseUrl());
        QTRY_COMPARE(shell.page->content(), ShellPage::Content::Page);
        // The pointers serve as identity: getting the same address back later means the page was
        // kept, not built again.
        QWidget *home = shell.page->currentPage();
        shell.press(2);
        QWidget *download = shell.page->currentPage();
        shell.press(0);
        QCOMPARE(shell.page->currentPage(), home);
        shell.press(2);
        QCOMPARE(shell.page->currentPage(), download);
        // Five entries into two pages, but only two keys: coming back adds nothing to the cache.
        QCOMPARE(shell.page->pageCacheKeys(), (QStringList { "0:zh-CN", "2:zh-CN" }));
        // Hidden pages stay alive but are not drawn.
        QVERIFY(!home->isVisible());
        QVERIFY(download->isVisible());
        // And they hear it: the download page's poll idles out of sight.
        auto *downloads = qobject_cast<DownloadView *>(download);
        QVERIFY(downloads);
        // The page's state follows its visibility: true while shown, false once entry 0 covers it,
        // true again on return.
        QVERIFY(downloads->state()->isVisible());
        shell.press(0);
        QVERIFY(!downloads->state()->isVisible());
        shell.press(2);
        QVERIFY(downloads->state()->isVisible());
    }

    void aLanguageChangeBuildsPagesAfresh()
    {
        Backend backend;
        Shell shell(backend.server.baseUrl());
        QTRY_COMPARE(shell.page->content(), ShellPage::Content::Page);
        shell.press(3);
        QWidget *chineseSettings = shell.page->currentPage();

        I18n::setLanguage(QStringLiteral("en"));
        QEvent change(QEvent::LanguageChange);
        // sendEvent() delivers at once, so the result can be read on the next line. It does not
        // take ownership, which lets the same event on the stack serve twice.
        QCoreApplication::sendEvent(shell.page, &change);
        QWidget *englishSettings = shell.page->currentPage();
        QVERIFY(englishSettings != chineseSettings);
        QCOMPARE(shell.page->sidebar()->navButtons()[3]->text(), QString("Settings"));

        I18n::setLanguage(QStringLiteral("zh-CN"));
        QCoreApplication::sendEvent(shell.page, &change);
        // The language is part of the cache key, so going back to zh-CN finds the first settings
        // page again.
        QCOMPARE(shell.page->currentPage(), chineseSettings);
        // There is no "0:en": a language change builds only the page on view, and others follow
        // when they are opened.
        QCOMPARE(shell.page->pageCacheKeys(), (QStringList { "0:zh-CN", "3:zh-CN", "3:en" }));
        QCOMPARE(shell.page->sidebar()->navButtons()[3]->text(), QString("设置"));
    }

    void eachEntryGivesItsPage_data()
    {
        QTest::addColumn<int>("index");
        QTest::addColumn<QString>("page");
        // className() gives the name with its namespace, hence the prefix in each row.
        QTest::newRow("0") << 0 << "orvy::HomeView";
        QTest::newRow("1") << 1 << "orvy::CoursewarePage";
        QTest::newRow("2") << 2 << "orvy::DownloadView";
        QTest::newRow("3") << 3 << "orvy::SettingsView";
        QTest::newRow("4") << 4 << "orvy::AboutView";
        QTest::newRow("5") << 5 << "orvy::UserPage";
        QTest::newRow("6") << 6 << "orvy::LessonsView";
        // Anything unknown: the model library.
        QTest::newRow("7") << 7 << "orvy::HomeView";
        QTest::newRow("-1") << -1 << "orvy::HomeView";
    }
    void eachEntryGivesItsPage()
    {
        QFETCH(int, index);
        QFETCH(QString, page);
        // The pages load as they open; nothing answers, which is all they need here.
        ScopedEnv baseUrl("ORVY_UI_BASE_URL",
                          QByteArray("http://127.0.0.1:")
                              + QByteArray::number(OrvyTest::closedPort()));
        // Declared before the page that uses it, and so destroyed after it.
        ShellController controller;
        // The parent is null, so the unique_ptr is the page's only owner.
        std::unique_ptr<QWidget> built(ShellPage::buildPage(&controller, index, nullptr));
        QCOMPARE(QString::fromLatin1(built->metaObject()->className()), page);
    }

    // The host's --page names, the page indices and the sidebar come from one
    // table: each name finds its page, and each sidebar entry is labelled
    // with its page's title.
    void pageNamesFindTheirPages_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("index"); // -1: no page
        QTest::addColumn<QString>("label");
        QTest::newRow("home") << "home" << 0 << "主页";
        QTest::newRow("courseware") << "courseware" << 1 << "等高线课件";
        QTest::newRow("download") << "download" << 2 << "下载";
        QTest::newRow("settings") << "settings" << 3 << "设置";
        QTest::newRow("about") << "about" << 4 << "关于";
        QTest::newRow("user") << "user" << 5 << "用户";
        // Names are matched with regard to case, so "Home" finds nothing.
        QTest::newRow("another case") << "Home" << -1 << "";
        QTest::newRow("empty") << "" << -1 << "";
    }
    void pageNamesFindTheirPages()
    {
        QFETCH(QString, name);
        QFETCH(int, index);
        QFETCH(QString, label);
        QCOMPARE(orvyPageIndex(name), index);
        // For an unknown name there is nothing more to compare, and at(-1) below would be out of
        // range.
        if (index < 0)
            return;
        QCOMPARE(orvyPageNames().at(index), name);
        Shell shell(QStringLiteral("http://127.0.0.1:%1").arg(OrvyTest::closedPort()));
        // As many buttons as names, so no page can be named without having its entry.
        QCOMPARE(shell.page->sidebar()->navButtons().size(), int(kOrvyPageNames.size()));
        QCOMPARE(shell.page->sidebar()->navButtons()[index]->text(), label);
    }

    void updateBarFollowsTheCheck()
    {
        Backend backend;
        ScriptedReply slow = ScriptedReply::json(
            QJsonObject { { "message", "" }, { "launcherMessage", "新版已就绪" } });
        slow.delay = 200ms;
        backend.server.on("POST", "/api/update/check", slow);
        Shell shell(backend.server.baseUrl());
        QTRY_COMPARE(shell.page->content(), ShellPage::Content::Page);
        ShellUpdateBar *bar = shell.page->updateBar();
        // Hidden until the first check begins.
        QVERIFY(!bar->isVisible());

        // Started on the controller, not through the bar, so the bar can know of it only from the
        // controller. It must have changed by the next line, before any event loop runs.
        auto check = shell.controller.checkUpdate();
        QVERIFY(bar->isVisible());
        QVERIFY(!bar->checkButton()->isEnabled());
        QVERIFY(bar->progressBar()->isVisible());
        QCOMPARE(bar->progressBar()->maximum(), 0); // runs without an end
        QCOMPARE(bar->messageLine()->text(), T("update.checking"));

        QVERIFY(OrvyTest::runTask(std::move(check)).succeeded());
        // The bar stays after the check has ended, so that its outcome can be read.
        QVERIFY(bar->isVisible());
        QVERIFY(bar->checkButton()->isEnabled());
        QVERIFY(!bar->progressBar()->isVisible());
        QCOMPARE(bar->messageLine()->text(), T("update.done"));
        // The reply has no error, so that line stays hidden, while launcherMessage fills the
        // notice line. The empty message is replaced by the text of update.done.
        QVERIFY(!bar->errorLine()->isVisible());
        QVERIFY(bar->noticeLine()->isVisible());
        QCOMPARE(bar->noticeLine()->text(), QString("新版已就绪"));

        // The bar's own button runs another check.
        QTest::mouseClick(bar->checkButton(), Qt::LeftButton);
        QVERIFY(!bar->checkButton()->isEnabled());
        // The button is enabled again only when the second check is over, so the requests are
        // counted after both.
        QTRY_VERIFY(bar->checkButton()->isEnabled());
        const auto &requests = backend.server.requests();
        // Counted by path because the log also holds the requests made at start-up.
        QCOMPARE(std::count_if(requests.begin(), requests.end(),
                               [](const auto &r) { return r.path == "/api/update/check"; }),
                 2);
    }

    void keyboardReachesTheSidebar_data()
    {
        QTest::addColumn<int>("key");
        QTest::newRow("space") << int(Qt::Key_Space);
        QTest::newRow("return") << int(Qt::Key_Return);
        QTest::newRow("enter") << int(Qt::Key_Enter);
    }
    void keyboardReachesTheSidebar()
    {
        QFETCH(int, key);
        Backend backend;
        Shell shell(backend.server.baseUrl());
        QTRY_COMPARE(shell.page->content(), ShellPage::Content::Page);
        // Keyboard focus is given only within an active window, so this comes before setFocus(),
        // and the focus itself is awaited.
        shell.page->activateWindow();
        const auto &buttons = shell.page->sidebar()->navButtons();
        buttons[0]->setFocus(Qt::TabFocusReason);
        QTRY_VERIFY(buttons[0]->hasFocus());
        QTest::keyClick(buttons[0], Qt::Key_Down);
        // The first Down has moved the focus from button 0 to 1, so the second goes to whichever
        // widget now has it and ends on 2.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
        QCOMPARE(QApplication::focusWidget(), buttons[2]);
        QTest::keyClick(buttons[2], Qt::Key(key));
        QCOMPARE(shell.controller.pageIndex(), 2);
        QVERIFY(buttons[2]->selected());
        QVERIFY(!buttons[0]->selected());
        // Each button must be reachable by Tab and have a name for screen readers, not just the
        // ones used above.
        for (auto *button : buttons) {
            QVERIFY(button->focusPolicy() & Qt::TabFocus);
            QVERIFY(!button->accessibleName().isEmpty());
        }
    }

    void iconOnlyButtonsHaveNames()
    {
        Shell shell(QStringLiteral("http://127.0.0.1:%1").arg(OrvyTest::closedPort()));
        // Searches the whole tree below the page, so buttons on hidden screens are checked too. A
        // button with a text passes, as the text can serve as its name.
        for (auto *button : shell.page->findChildren<QAbstractButton *>()) {
            if (button->text().isEmpty())
                QVERIFY2(!button->accessibleName().isEmpty(),
                         qPrintable(button->metaObject()->className()));
        }
        QVERIFY(shell.page->titleBar()->closeButton()->accessibleName() == QString("关闭"));
    }
};

// Widgets need a QApplication, which this macro creates when the widgets module is in use. The
// .moc file belongs to the class declared in this .cpp file.
QTEST_MAIN(TestShellPage)
#include "test_shell_page.moc"
