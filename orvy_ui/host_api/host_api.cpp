/*
 * Defines the web view's destructor and one shared registry, built on first use.
 */
#include "host_api/plugin_registry.h"
#include "host_api/web_view.h"

namespace orvy {

OrvyWebView::~OrvyWebView() = default;

OrvyPluginRegistry &OrvyPluginRegistry::instance()
{
    static OrvyPluginRegistry registry;
    return registry;
}

} // namespace orvy
