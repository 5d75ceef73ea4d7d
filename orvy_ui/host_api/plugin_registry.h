#pragma once

#include "host_api/web_view.h"

namespace orvy {

// Where the host registers the plug-ins that the interface library may use.
// The host owns one and hands it over in OrvyHostContext.
class OrvyPluginRegistry
{
public:
    void registerWebViewFactory(OrvyWebViewFactory factory) { m_webView = std::move(factory); }
    // Returns nullptr when no web view was registered.
    std::unique_ptr<OrvyWebView> createWebView(QWidget *parent = nullptr) const
    {
        return m_webView ? m_webView(parent) : nullptr;
    }

private:
    OrvyWebViewFactory m_webView;
};

} // namespace orvy
