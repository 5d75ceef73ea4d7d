// Renders the launcher's window as a user would see it and saves it as a PNG:
//   QT_QPA_PLATFORM=offscreen orvy-shell-shot --theme dark --out shell-dark.png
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
#include "pages/common/image_load_queue.h"
#include "pages/home/home_view.h"
#include "pages/home/model_grid.h"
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

// The model library has its list and the covers on screen, when it is shown.
bool pageSettled(OrvyUiApp &app)
{
    auto *shell = qobject_cast<ShellPage *>(app.root()->shell());
    auto *home = shell ? qobject_cast<orvy::HomeView *>(shell->currentPage()) : nullptr;
    if (!home)
        return true;
    const orvy::ImageLoadQueue *covers = home->grid()->coverQueue();
    return !home->state()->loading() && covers->running() + covers->waiting() == 0;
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
    parser.addOptions({ theme, out, page, update });
    parser.process(application);
    if (!parser.isSet(out)) {
        std::fprintf(stderr, "orvy-shell-shot: --out is required\n");
        return 2;
    }

    // No web view here: the pictures show the shell, not a course.
    OrvyPluginRegistry plugins;
    OrvyFramelessWindow window;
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
    if (app.controller()->settings()) {
        SettingsPatch patch;
        patch.theme = light ? QStringLiteral("light") : QStringLiteral("dark");
        bool saved = false;
        QCoro::connect(app.controller()->saveSettings(patch), &app, [&saved] { saved = true; });
        waitFor([&] { return saved; }, std::chrono::seconds(60));
    } else {
        OrvyPalette::setMode(light ? OrvyThemeMode::Light : OrvyThemeMode::Dark);
    }
    waitFor([&] { return settled(app); }, std::chrono::seconds(60));
    if (parser.isSet(update)) {
        app.controller()->checkUpdate();
        waitFor([&] { return !app.controller()->updateBusy(); }, std::chrono::seconds(60));
    }
    waitFor([&] { return pageSettled(app); }, std::chrono::seconds(60));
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
