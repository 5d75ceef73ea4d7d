#pragma once

#include "host_api/web_view.h"

namespace orvy {

// Where the host registers the plug-ins that the interface library may use.
class OrvyPluginRegistry
{
public:
    void registerWebViewFactory(OrvyWebViewFactory factory) { m_webView = std::move(factory); }
    bool hasWebView() const { return bool(m_webView); }
    // Returns nullptr when no web view was registered.
    std::unique_ptr<OrvyWebView> createWebView(QWidget *parent = nullptr) const
    {
        return m_webView ? m_webView(parent) : nullptr;
    }

    // The registry the running program uses; the host fills it before starting App.
    static OrvyPluginRegistry &instance();

private:
    OrvyWebViewFactory m_webView;
};

} // namespace orvy
