#include "frameless_window.h"
#include "host_api/app_entry.h"
#include "host_api/method_channel.h"
#include "host_api/page_names.h"
#include "host_api/plugin_registry.h"
#include "webengine_view.h"
#include "window_channel_handler.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QDir>
#include <QLibrary>

#include <cstdio>

namespace orvy {

namespace {

// The interface library beside the program; QLibrary adds the platform's own
// prefix and suffix (libApp.so, libApp.dylib, App.dll).
QString appLibraryPath()
{
    return QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("App"));
}

} // namespace

} // namespace orvy

using namespace orvy;

int main(int argc, char *argv[])
{
    WebEngineView::prepareEnvironment();
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Brisvel ORVY"));
    QApplication::setApplicationVersion(QStringLiteral(ORVY_VERSION));
    // Closing the one window, by its close button or any other way, ends the program.
    QApplication::setQuitOnLastWindowClosed(true);

    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("Brisvel ORVY — astronomy teaching models launcher"));
    parser.addHelpOption();
    parser.addVersionOption();
    const QStringList pages = orvyPageNames();
    QCommandLineOption pageOption(QStringLiteral("page"),
                                  QStringLiteral("Page shown first: %1.").arg(pages.join(u'|')),
                                  QStringLiteral("page"), QStringLiteral("home"));
    parser.addOption(pageOption);
    if (!parser.parse(QCoreApplication::arguments())) {
        std::fprintf(stderr, "ORVY_UI: %s\n", qPrintable(parser.errorText()));
        return 2;
    }
    if (parser.isSet(QStringLiteral("help")))
        parser.showHelp(0);
    if (parser.isSet(QStringLiteral("version")))
        parser.showVersion();
    const int initialPage = orvyPageIndex(parser.value(pageOption));
    if (initialPage < 0) {
        std::fprintf(stderr, "ORVY_UI: unknown page '%s'; expected one of %s\n",
                     qPrintable(parser.value(pageOption)), qPrintable(pages.join(u'|')));
        return 2;
    }

    // Declared before the window, so it outlives every page that uses it.
    OrvyPluginRegistry plugins;
    plugins.registerWebViewFactory(WebEngineView::factory());
    OrvyFramelessWindow window;

    OrvyMethodChannel channel(QStringLiteral("orvy/window"));
    OrvyWindowChannel::install(channel, &window);

    QLibrary library(appLibraryPath());
    auto start = reinterpret_cast<OrvyAppStartFn>(library.resolve(ORVY_APP_ENTRY_SYMBOL));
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
    if (const int rc = start(&context); rc != 0)
        return rc;

    window.show();
    return app.exec();
}
