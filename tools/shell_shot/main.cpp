// Renders the launcher's window as a user would see it and saves it as a PNG:
//   QT_QPA_PLATFORM=offscreen orvy-shell-shot --theme dark --out shell-dark.png
//   (--page 3 opens the settings page, --size 960x900 sets the window's size,
//   --contrast high the projector contrast, --pin-dialog a locked change that
//   asks for the teacher PIN)
// It starts the interface exactly as the host does (same entry, same window),
// waits until start-up has settled (pages or the backend-down screen), then
// switches to the requested theme and grabs the window.
#include "app/app_root.h"
#include "app/orvy_ui_app.h"
#include "core/palette.h"
#include "core/shell_controller.h"
#include "frameless_window.h"
#include "host_api/app_entry.h"
#include "host_api/method_channel.h"
#include "host_api/plugin_registry.h"
#include "pages/about/about_view.h"
#include "pages/common/image_load_queue.h"
#include "pages/common/teacher_pin_dialog.h"
#include "pages/download/download_view.h"
#include "pages/home/home_view.h"
#include "pages/home/model_grid.h"
#include "pages/lessons/lessons_view.h"
#include "pages/user/user_page.h"
#include "shell/shell_page.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QDeadlineTimer>
#include <QTimer>

#include <cstdio>

namespace orvy {

namespace {

// Spins the event loop until `ready` holds or the deadline passes.
bool waitFor(const std::function<bool()> &ready, std::chrono::milliseconds limit)
{
    QDeadlineTimer deadline(limit);
    while (!ready()) {
        if (deadline.hasExpired())
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    }
    return true;
}

bool settled(OrvyUiApp &app)
{
    auto *shell = qobject_cast<ShellPage *>(app.root()->shell());
    return shell && shell->content() != ShellPage::Content::Spinner;
}

// The page shown has what it loads on screen: the model library its list and
// covers, the about page its record and avatars, the account page its user.
bool pageSettled(OrvyUiApp &app)
{
    auto *shell = qobject_cast<ShellPage *>(app.root()->shell());
    QWidget *page = shell ? shell->currentPage() : nullptr;
    if (auto *user = qobject_cast<orvy::UserPage *>(page))
        return !user->state()->account().loading();
    if (auto *home = qobject_cast<orvy::HomeView *>(page)) {
        const orvy::ImageLoadQueue *covers = home->grid()->coverQueue();
        return !home->state()->loading() && covers->running() + covers->waiting() == 0;
    }
    if (auto *lessons = qobject_cast<orvy::LessonsView *>(page)) {
        const LessonsState *state = lessons->state();
        if (state->loading())
            return false;
        for (const LessonInfo &lesson : state->lessons()) {
            if (state->readiness(lesson.id).kind == LessonsState::Readiness::Kind::Checking)
                return false;
        }
        return true;
    }
    if (auto *about = qobject_cast<orvy::AboutView *>(page)) {
        const orvy::ImageLoadQueue *avatars = about->avatarQueue();
        return !about->state()->loading() && !about->state()->redownloading()
            && avatars->running() + avatars->waiting() == 0;
    }
    return true;
}

// Presses the about page's re-download button, when that page is shown.
bool startRedownload(OrvyUiApp &app)
{
    auto *shell = qobject_cast<ShellPage *>(app.root()->shell());
    auto *about = shell ? qobject_cast<orvy::AboutView *>(shell->currentPage()) : nullptr;
    if (!about || !about->state()->info())
        return false;
    about->state()->redownloadLauncher();
    return true;
}

// The download page, when it is the one shown.
DownloadView *downloadPage(OrvyUiApp &app)
{
    auto *shell = qobject_cast<ShellPage *>(app.root()->shell());
    return shell ? qobject_cast<DownloadView *>(shell->currentPage()) : nullptr;
}

// Downloads are under way and show it: one job has got somewhere, none that
// runs is still at its very start, and the rows of finished downloads have
// read that their model is installed.
bool downloadsShowing(DownloadView *page, int asked)
{
    const DownloadState *state = page->state();
    if (state->loading() || state->jobs().size() < asked)
        return false;
    bool moving = false;
    for (const JobInfo &job : state->jobs()) {
        if (job.state == u"Completed") {
            for (const RemoteModelInfo &model : state->models()) {
                if (model.id == job.modelId && !model.installed)
                    return false;
            }
        }
        if (job.isActive && job.state != u"Queued" && job.progress <= 0)
            return false;
        moving = moving || (job.isActive && job.progress > 0);
    }
    return moving;
}

// Logs in through the process-wide client state, so the interface started
// afterwards finds the user signed in, as after a login on the account page.
QCoro::Task<bool> logIn(QString name, QString password)
{
    OrvyApi api(OrvyApi::defaultBaseUrl());
    try {
        auto request = api.login(name, password);
        co_await request;
        co_return true;
    } catch (const OrvyError &failure) {
        std::fprintf(stderr, "orvy-shell-shot: login failed: %s\n", failure.what());
    }
    co_return false;
}

} // namespace

} // namespace orvy

using namespace orvy;

int main(int argc, char *argv[])
{
    QApplication application(argc, argv);
    QCommandLineParser parser;
    parser.addHelpOption();
    QCommandLineOption theme(QStringLiteral("theme"), QStringLiteral("dark or light"),
                             QStringLiteral("theme"), QStringLiteral("dark"));
    QCommandLineOption out(QStringLiteral("out"), QStringLiteral("PNG file to write"),
                           QStringLiteral("file"));
    QCommandLineOption page(QStringLiteral("page"), QStringLiteral("sidebar index shown"),
                            QStringLiteral("index"), QStringLiteral("0"));
    QCommandLineOption update(QStringLiteral("update"),
                              QStringLiteral("run an update check first"));
    QCommandLineOption download(
        QStringLiteral("download"),
        QStringLiteral("on the download page, start downloading these models (comma-separated) "
                       "from the selected source and wait until one shows progress"),
        QStringLiteral("ids"));
    QCommandLineOption size(QStringLiteral("size"), QStringLiteral("window size, WIDTHxHEIGHT"),
                            QStringLiteral("size"));
    // The password comes from the environment, never the command line, so it
    // does not show in the list of processes.
    QCommandLineOption login(QStringLiteral("login"),
                             QStringLiteral("log in as this user first (password from "
                                            "ORVY_SHOT_PASSWORD)"),
                             QStringLiteral("name"));
    QCommandLineOption redownload(QStringLiteral("redownload"),
                                  QStringLiteral("on the about page, re-download the launcher"));
    QCommandLineOption contrast(QStringLiteral("contrast"), QStringLiteral("standard or high"),
                                QStringLiteral("contrast"), QStringLiteral("standard"));
    QCommandLineOption pinDialog(QStringLiteral("pin-dialog"),
                                 QStringLiteral("make a locked change, so the teacher PIN is "
                                                "asked for (a PIN must be set)"));
    parser.addOptions(
        { theme, contrast, out, page, update, download, login, size, redownload, pinDialog });
    parser.process(application);
    if (!parser.isSet(out)) {
        std::fprintf(stderr, "orvy-shell-shot: --out is required\n");
        return 2;
    }

    if (parser.isSet(login)) {
        std::optional<bool> loggedIn;
        QCoro::connect(logIn(parser.value(login), qEnvironmentVariable("ORVY_SHOT_PASSWORD")),
                       &application, [&loggedIn](bool ok) { loggedIn = ok; });
        if (!waitFor([&] { return loggedIn.has_value(); }, std::chrono::seconds(60)) || !*loggedIn)
            return 1;
    }

    // No web view here: the pictures show the shell, not a course.
    OrvyPluginRegistry plugins;
    OrvyFramelessWindow window;
    if (parser.isSet(size)) {
        const QStringList parts = parser.value(size).split(QLatin1Char('x'));
        if (parts.size() == 2)
            window.resize(parts[0].toInt(), parts[1].toInt());
    }
    OrvyMethodChannel channel(QStringLiteral("orvy/window"));
    OrvyHostContext context;
    context.window = &window;
    context.windowChannel = &channel;
    context.plugins = &plugins;
    context.initialPage = parser.value(page).toInt();
    window.show();
    OrvyUiApp app(context);

    if (!waitFor([&] { return settled(app); }, std::chrono::seconds(60))) {
        std::fprintf(stderr, "orvy-shell-shot: start-up did not settle\n");
        return 1;
    }
    // Every start-up applies the stored theme, so with a backend the requested
    // one is stored there, as the settings page would; without one it is set here.
    const bool light = parser.value(theme) == QStringLiteral("light");
    const QString contrastValue = parser.value(contrast);
    const auto &stored = app.controller()->settings();
    const QString wantedTheme = light ? QStringLiteral("light") : QStringLiteral("dark");
    // Saving what is stored already is left out: with a teacher PIN set it
    // would be a locked change of its own.
    if (stored && (stored->theme != wantedTheme || stored->contrast != contrastValue)) {
        SettingsPatch patch;
        patch.theme = light ? QStringLiteral("light") : QStringLiteral("dark");
        patch.contrast = contrastValue;
        bool saved = false;
        QCoro::connect(app.controller()->saveSettings(patch), &app, [&saved] { saved = true; });
        waitFor([&] { return saved; }, std::chrono::seconds(60));
    } else if (!stored) {
        OrvyPalette::setMode(light ? OrvyThemeMode::Light : OrvyThemeMode::Dark);
        OrvyPalette::applyContrast(contrastValue);
    }
    waitFor([&] { return settled(app); }, std::chrono::seconds(60));
    if (parser.isSet(update)) {
        app.controller()->checkUpdate();
        waitFor([&] { return !app.controller()->updateBusy(); }, std::chrono::seconds(60));
    }
    waitFor([&] { return pageSettled(app); }, std::chrono::seconds(60));
    if (parser.isSet(download)) {
        DownloadView *downloads = downloadPage(app);
        if (!downloads) {
            std::fprintf(stderr, "orvy-shell-shot: --download needs --page 2\n");
            return 2;
        }
        waitFor([&] { return !downloads->state()->loading(); }, std::chrono::seconds(60));
        const QStringList ids = parser.value(download).split(QLatin1Char(','), Qt::SkipEmptyParts);
        for (const QString &id : ids) {
            bool started = false;
            QCoro::connect(downloads->state()->download(id), &app, [&started] { started = true; });
            waitFor([&] { return started; }, std::chrono::seconds(60));
        }
        if (!waitFor([&] { return downloadsShowing(downloads, int(ids.size())); },
                     std::chrono::seconds(60))) {
            std::fprintf(stderr, "orvy-shell-shot: the downloads showed no progress\n");
            for (const JobInfo &job : downloads->state()->jobs())
                std::fprintf(stderr, "  %s: %s %s\n", qPrintable(job.modelId),
                             qPrintable(job.state), qPrintable(job.error.value_or(QString())));
            return 1;
        }
    }
    if (parser.isSet(redownload)) {
        if (!startRedownload(app)) {
            std::fprintf(stderr, "orvy-shell-shot: --redownload needs the about page (--page 4)\n");
            return 1;
        }
        waitFor([&] { return pageSettled(app); }, std::chrono::seconds(600));
    }
    if (parser.isSet(pinDialog)) {
        // A real change the lock refuses: the teacher gate asks for the PIN.
        SettingsPatch same;
        same.theme = wantedTheme;
        app.controller()->saveSettings(same);
        if (!waitFor([] { return DialogPinPrompt::openDialog() != nullptr; },
                     std::chrono::seconds(60))) {
            std::fprintf(stderr, "orvy-shell-shot: no PIN was asked for (is one set?)\n");
            return 1;
        }
    }
    // Let the cross-fade of a theme change finish and the layout settle.
    QDeadlineTimer calm(std::chrono::milliseconds(400));
    while (!calm.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);

    if (!window.grab().save(parser.value(out))) {
        std::fprintf(stderr, "orvy-shell-shot: cannot write %s\n", qPrintable(parser.value(out)));
        return 1;
    }
    return 0;
}
