#include "command_line.h"
#include "common/install_layout.h"
#include "desktop_identity.h"
#include "display_size.h"
#include "display_start_watch.h"
#include "frameless_window.h"
#include "host_api/app_entry.h"
#include "host_api/method_channel.h"
#include "host_api/page_names.h"
#include "host_api/plugin_registry.h"
#include "host_api/startup_trace.h"
#include "session_bus_warmup.h"
#include "web_engine_plugin_loader.h"
#include "window_channel_handler.h"
#include "window_placement.h"

#include <QApplication>
#include <QDir>
#include <QLibrary>

#include <cstdio>

namespace orvy {

namespace {

// The interface library, beside the program or in the installed library folder; QLibrary adds the
// platform's own prefix and suffix (libApp.so, libApp.dylib, App.dll).
QString appLibraryPath()
{
    return QDir(InstallLayout::ofRunningProgram().libraryFolder()).filePath(QStringLiteral("App"));
}

} // namespace

} // namespace orvy

using namespace orvy;

int main(int argc, char *argv[])
{
    QCoreApplication::setApplicationName(QStringLiteral("Brisvel ORVY"));
    QCoreApplication::setApplicationVersion(QStringLiteral(ORVY_VERSION));
    // A text answer needs no display: a core application serves it, so it
    // also works in a terminal where the GUI application could not start.
    if (orvy::HostCommandLine::asksForTextOnly(argc, argv)) {
        QCoreApplication textOnly(argc, argv);
        orvy::HostCommandLine().showText();
    }

    orvy::WebEnginePluginLoader::prepareEnvironment();
    // The display size the user chose: Qt takes its scale factor only here.
    orvy::DisplaySize::applyRemembered(argv[0]);
    // Without a display the application object cannot start; the watch says so
    // in one line instead of Qt's abort.
    orvy::DisplayStartWatch displayWatch;
    QApplication app(argc, argv);
    displayWatch.started();
    orvy::connectSessionBusAhead();
    // The menu entry, the icon and the window share one id, so the desktop
    // shows the window under the launcher's own entry and icon.
    orvy::DesktopIdentity::apply();
    // Closing the one window, by its close button or any other way, ends the program.
    QApplication::setQuitOnLastWindowClosed(true);

    orvy::HostCommandLine commandLine;
    // Read after QApplication has taken its own options (-platform and such).
    if (const std::optional<int> exitCode = commandLine.read(QCoreApplication::arguments()))
        return *exitCode;
    const int initialPage = commandLine.initialPage();

    // Declared before the window, so it outlives every page that uses it.
    OrvyPluginRegistry plugins;
    // The engine is loaded on the first request for a web view, not at start-up.
    plugins.registerWebViewFactory(orvy::WebEnginePluginLoader::lazyFactory());
    OrvyFramelessWindow window;

    OrvyMethodChannel channel(QStringLiteral("orvy/window"));
    OrvyWindowChannel::install(channel, &window);

    QLibrary library(appLibraryPath());
    auto start = reinterpret_cast<OrvyAppStartFn>(library.resolve(ORVY_APP_ENTRY_SYMBOL));
    orvy::StartupTrace::mark(orvy::StartupTrace::kLibraryLoaded);
    if (!start) {
        std::fprintf(stderr, "ORVY_UI: cannot load the interface library: %s\n",
                     qPrintable(library.errorString()));
        return 1;
    }
    OrvyHostContext context;
    context.window = &window;
    context.windowChannel = &channel;
    context.plugins = &plugins;
    context.initialPage = initialPage;
    context.initialLesson = commandLine.initialLesson();
    // Opened on its own, the launcher brings up the backend that sits beside it.
    context.backendProgram
        = QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("orvy-backend"));
    if (const int rc = start(&context); rc != 0)
        return rc;
    orvy::StartupTrace::mark(orvy::StartupTrace::kAppBuilt);

    orvy::StartupTrace::markAtFirstPaint(&window, orvy::StartupTrace::kFirstPaint);
    orvy::WindowPlacement::show(window);
    return app.exec();
}
