#include "plugin_registry.h"
#include "web_view.h"

OrvyWebView::~OrvyWebView() = default;

OrvyPluginRegistry &OrvyPluginRegistry::instance()
{
    static OrvyPluginRegistry registry;
    return registry;
}
