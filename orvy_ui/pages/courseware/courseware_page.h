#pragma once

#include "host_api/web_view.h"

#include <QWidget>

#include <memory>
#include <optional>

class QStackedWidget;

namespace orvy {

class CoursewareProgressLine;
class CoursewareSession;
class CoursewareToolbar;
class OrvyPluginRegistry;
class OrvyText;

// The courseware page: the course served from the page's own loopback
// server, shown in the host's embedded web view. It needs no backend. The
// copy and the server live exactly as long as the page; closing the page
// stops the server and deletes the copy without making the window wait.
class CoursewarePage : public QWidget
{
    Q_OBJECT
public:
    static constexpr auto kFailurePrefix = "课件加载失败：";
    static constexpr auto kFullScreenScript = "document.documentElement.requestFullscreen?.();";

    // The web view comes from `plugins`, which outlive the page; without them
    // (or without a web view among them) the page shows why it cannot start.
    explicit CoursewarePage(const OrvyPluginRegistry *plugins, QWidget *parent = nullptr);
    ~CoursewarePage() override;

    // What the page shows, for whoever needs to know (tests, the shell).
    std::optional<quint16> port() const;
    QString rootDir() const;
    std::optional<QString> error() const;
    double loadProgress() const { return m_loadProgress; }
    QUrl startUrl() const;
    OrvyWebView *webView() const { return m_webView.get(); }

    // How the course's view is set up: no zoom, no extra windows, media and
    // full screen allowed, and no request to anything but `origin`. The course
    // reads its language from the reader's preferred languages, which follow
    // the interface's; the course's page colour shows until it has painted.
    static OrvyWebViewSettings webViewSettings(const QString &origin);
    static constexpr auto kPageColour = "#eaf0f7";

private:
    void onSessionChanged();
    void createWebView();
    void reload();
    void requestFullScreen();
    void present();
    void onProgress(int percent);
    void onLoadStopped();
    void onLoadError(const QString &kindAndDescription);
    void redraw();

    const OrvyPluginRegistry *m_plugins;
    CoursewareSession *m_session = nullptr;
    std::unique_ptr<OrvyWebView> m_webView; // set once the view exists
    double m_loadProgress = 0;
    std::optional<QString> m_error; // once set, it stays

    CoursewareToolbar *m_toolbar = nullptr;
    QStackedWidget *m_body = nullptr;
    OrvyText *m_failure = nullptr;
    QWidget *m_spinner = nullptr;
    QWidget *m_webHost = nullptr;
    CoursewareProgressLine *m_progress = nullptr;

    bool eventFilter(QObject *watched, QEvent *event) override;
};

} // namespace orvy
