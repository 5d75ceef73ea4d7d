#pragma once

#include "host_api/web_view.h"

#include <QString>

namespace orvy {

// The host's side of the web-view plug-in. The browser engine's libraries are
// large (mapping and relocating them is a good part of a cold start), and most
// sessions never open a page that embeds the web, so the host links none of
// them: the plug-in library is loaded the first time a page asks for a view.
//
// The engine needs the application-wide OpenGL context it shares with the
// window; that can only be asked for before QApplication exists, and loading
// the engine later without it brings the program down. prepareEnvironment()
// asks for it, so the late load is safe.
class WebEnginePluginLoader
{
public:
    // Must run before QApplication exists. Chromium's sandbox cannot run as
    // root (as CI does), so only then is it switched off; a normal user keeps it.
    static void prepareEnvironment();

    // The plug-in library beside the program.
    static QString defaultLibraryPath();

    // A factory that loads `libraryPath` on its first call and creates views
    // from it. When the library cannot be loaded it says why on the log and
    // gives no view (the page then shows that none is available); a later
    // call tries again.
    static OrvyWebViewFactory lazyFactory(QString libraryPath = defaultLibraryPath());
};

} // namespace orvy
