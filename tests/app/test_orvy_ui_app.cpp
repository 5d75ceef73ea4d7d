#include "app/app_root.h"
#include "app/orvy_ui_app.h"
#include "core/palette.h"
#include "core/shell_controller.h"
#include "courseware/fake_web_view.h"
#include "host_api/app_entry.h"
#include "host_api/method_channel.h"
#include "host_api/plugin_registry.h"
#include "pages/courseware/courseware_page.h"
#include "pages/home/home_view.h"
#include "shell/nav_button.h"
#include "shell/shell_page.h"
#include "shell/sidebar.h"
#include "support/backend_process.h"
#include "support/closed_port.h"
#include "support/process_state.h"
#include "support/scoped_env.h"
#include "support/scripted_http_server.h"

#include <QJsonObject>
#include <QTemporaryDir>
#include <QtTest>

using namespace orvy;

using OrvyTest::ScopedEnv;
using OrvyTest::ScriptedHttpServer;
using OrvyTest::ScriptedReply;

namespace {

// The interface started the way the host starts it: one window, the channel,
// the plug-in registry and the page asked for on the command line.
struct Started
{
    explicit Started(int initialPage = kHomePage, OrvyWebViewFactory webView = {})
    {
        plugins.registerWebViewFactory(std::move(webView));
        window.resize(1280, 800);
        window.show();
        context.window = &window;
        context.windowChannel = &channel;
        context.plugins = &plugins;
        context.initialPage = initialPage;
        app = std::make_unique<OrvyUiApp>(context);
    }
    ShellPage *shell() const { return qobject_cast<ShellPage *>(app->root()->shell()); }

    OrvyPluginRegistry plugins;
    QWidget window;
    OrvyMethodChannel channel { QStringLiteral("orvy/window") };
    OrvyHostContext context;
    std::unique_ptr<OrvyUiApp> app;
};

} // namespace

// The root application wired to the real shell, controller and theme.
class TestOrvyUiApp : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init()
    {
        OrvyTest::resetProcessState();
        // A home of its own: the interface remembers its look there, and what
        // one test chose must not be where the next one starts.
        m_home = std::make_unique<QTemporaryDir>();
        m_homeEnv = std::make_unique<ScopedEnv>("ORVY_UI_HOME", m_home->path().toUtf8());
    }
    void cleanup()
    {
        m_homeEnv.reset();
        m_home.reset();
    }

    void coursewareFirstWorksWithoutABackend()
    {
        ScopedEnv baseUrl(
            "ORVY_UI_BASE_URL",
            QStringLiteral("http://127.0.0.1:%1").arg(OrvyTest::closedPort()).toUtf8());
        // The host's web view is the one the course is shown in.
        QPointer<FakeWebView> made;
        auto factory = [&made](QWidget *parent) {
            auto view = std::make_unique<FakeWebView>(parent);
            made = view.get();
            return std::unique_ptr<OrvyWebView>(std::move(view));
        };
        Started started(kCoursewarePage, factory);
        QCOMPARE(started.app->controller()->pageIndex(), kCoursewarePage);
        QVERIFY(started.shell());
        // The courseware page shows at once, and stays while the backend is away.
        QCOMPARE(started.shell()->content(), ShellPage::Content::Page);
        QTRY_VERIFY(started.app->controller()->backendError().has_value());
        QCOMPARE(started.shell()->content(), ShellPage::Content::Page);
        auto *page = qobject_cast<CoursewarePage *>(started.shell()->currentPage());
        QVERIFY(page);
        QTRY_VERIFY_WITH_TIMEOUT(page->webView() || page->error(), 20000);
        QCOMPARE(page->error().value_or(QString()), QString());
        QVERIFY(made);
        QCOMPARE(page->webView(), made.data());
    }

    void storedLightThemeRebuildsTheShellAndStartsAgain()
    {
        ScriptedHttpServer server;
        QVERIFY(server.listen());
        server.on("GET", "/api/health", ScriptedReply::json(QJsonObject { { "ok", true } }));
        server.on("GET", "/api/settings",
                  ScriptedReply::json(QJsonObject {
                      { "language", "en" }, { "theme", "light" }, { "version", "9.9" } }));
        server.on("GET", "/api/user/me",
                  ScriptedReply::json(QJsonObject { { "theme_color", "7C6CFF" } }));
        ScopedEnv baseUrl("ORVY_UI_BASE_URL", server.baseUrl().toUtf8());

        Started started;
        QVERIFY(OrvyColors::isDark());
        QPointer<ShellPage> first = started.shell();

        QTRY_COMPARE(started.shell()->content(), ShellPage::Content::Page);
        QTRY_VERIFY(!OrvyColors::isDark());
        // The flip of brightness threw the first shell away and opened a new
        // one, which ran start-up a second time.
        QTRY_VERIFY(first.isNull());
        QTRY_COMPARE(std::count_if(server.requests().begin(), server.requests().end(),
                                   [](const auto &r) { return r.path == "/api/settings"; }),
                     2);
        QCOMPARE(started.shell()->sidebar()->navButtons()[0]->text(), QString("Home"));
        QCOMPARE(started.shell()->sidebar()->versionText(), QString("v9.9"));
        QTRY_COMPARE(OrvyPalette::accent().name(), QString("#7c6cff"));
    }

    void realBackendShowsThePages()
    {
        BackendProcess backend;
        QVERIFY(backend.start());
        ScopedEnv home("ORVY_UI_HOME", backend.home().toUtf8());
        ScopedEnv noBaseUrl("ORVY_UI_BASE_URL", std::nullopt);
        ScopedEnv noPort("ORVY_UI_PORT", std::nullopt);
        ScopedEnv noToken("ORVY_UI_TOKEN", std::nullopt);

        Started started;
        QCOMPARE(started.app->controller()->api().baseUrl(), backend.baseUrl());
        QTRY_VERIFY(started.app->controller()->settings().has_value());
        QTRY_COMPARE(started.shell()->content(), ShellPage::Content::Page);
        QVERIFY(!started.app->controller()->backendError());
        const QString version = started.shell()->sidebar()->versionText();
        QVERIFY2(version.size() > 1 && version != "v—", qPrintable(version));
        // The first page is the model library, and it has heard from the backend.
        auto *library = qobject_cast<orvy::HomeView *>(started.shell()->currentPage());
        QVERIFY(library);
        QTRY_VERIFY(!library->state()->loading());
        QVERIFY(!library->state()->error());
        backend.terminate();
    }

private:
    std::unique_ptr<QTemporaryDir> m_home;
    std::unique_ptr<ScopedEnv> m_homeEnv;
};

QTEST_MAIN(TestOrvyUiApp)
#include "test_orvy_ui_app.moc"
