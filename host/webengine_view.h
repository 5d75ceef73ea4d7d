#pragma once

#include "host_api/web_view.h"

#include <QPointer>

class QWebEngineView;
class QWebEnginePage;
class QVBoxLayout;

namespace orvy {

// The embedded web view plug-in: OrvyWebView on top of QtWebEngine. Only the
// host program links the engine; the interface library sees the interface.
//
// The view keeps a page to the origins it is given: requests anywhere else
// are blocked, navigations elsewhere are refused, and scripts cannot open
// windows. Full-screen requests from the page are accepted: the view leaves
// its container for a full-screen window of its own and comes back after.
class WebEngineView final : public OrvyWebView
{
    Q_OBJECT
public:
    explicit WebEngineView(QWidget *parent = nullptr);
    ~WebEngineView() override;

    // A factory for the plug-in registry, for programs that link the engine
    // themselves (the host loads it through WebEnginePluginLoader instead).
    static OrvyWebViewFactory factory();

    QWidget *widget() override;
    void applySettings(const OrvyWebViewSettings &settings) override;
    void load(const QUrl &url) override;
    QUrl url() const override;
    void runJavaScript(const QString &script,
                       std::function<void(const QVariant &)> callback = {}) override;

    QWebEngineView *engineView() const { return m_view; }
    bool isFullScreen() const { return m_fullScreen; }
    // Whether `url` may be fetched under the current settings.
    bool isAllowed(const QUrl &url) const;

Q_SIGNALS:
    // A message the page wrote to its console; level as QWebEnginePage's.
    void consoleMessage(int level, const QString &message, int line, const QString &source);
    void requestBlocked(const QUrl &url);
    void fullScreenChanged(bool fullScreen);

private:
    class Page;
    class OriginFilter;
    class ZoomBlocker;

    void setFullScreen(bool on);
    void grantUserActivation();
    void runOnceActive(const QString &script, std::function<void(const QVariant &)> callback,
                       int checksLeft);

    QPointer<QWidget> m_container;
    QVBoxLayout *m_layout = nullptr;
    QWebEngineView *m_view = nullptr;
    Page *m_page = nullptr;
    OriginFilter *m_filter = nullptr;
    ZoomBlocker *m_zoomBlocker = nullptr;
    OrvyWebViewSettings m_settings;
    bool m_fullScreen = false;
};

} // namespace orvy
