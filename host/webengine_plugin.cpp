// The web-view plug-in library: the only part of the program that links the
// browser engine. The host loads it on the first request for a web view.
#include "web_engine_plugin_entry.h"
#include "webengine_view.h"

using namespace orvy;

extern "C" Q_DECL_EXPORT OrvyWebView *orvyCreateWebEngineView(QWidget *parent)
{
    return new WebEngineView(parent);
}
