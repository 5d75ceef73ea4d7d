#pragma once

#include <QObject>
#include <QString>
#include <QUrl>
#include <QVariant>

#include <functional>
#include <memory>

class QWidget;

namespace orvy {

// What a page asks of an embedded web view. The interface library knows only
// this type; the host program supplies a real browser engine behind it, and
// tests supply a fake.
struct OrvyWebViewSettings
{
    bool javaScriptEnabled = true;
    bool mediaPlaybackRequiresUserGesture = false;
    bool allowsInlineMediaPlayback = true;
    bool allowsFullscreen = true;
    bool supportZoom = false;
    bool cacheEnabled = true;
    bool supportMultipleWindows = false;
    // Only requests to these origins (scheme://host:port) may leave the view;
    // everything else is blocked. Empty means no restriction.
    QStringList allowedOrigins;
    // The languages the page is told the reader prefers (Accept-Language and
    // navigator.languages), most wanted first: "en" or "zh-CN". Empty leaves
    // the engine's own.
    QString acceptLanguage;
    // What shows before the page has painted anything, "#rrggbb"; empty
    // leaves the engine's own.
    QString backgroundColor;
};

class OrvyWebView : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;
    ~OrvyWebView() override;

    // The widget that shows the page; owned by this object until reparented.
    virtual QWidget *widget() = 0;
    virtual void applySettings(const OrvyWebViewSettings &settings) = 0;
    virtual void load(const QUrl &url) = 0;
    virtual QUrl url() const = 0;
    // Runs a script in the current page; the callback gets its result.
    virtual void runJavaScript(const QString &script,
                               std::function<void(const QVariant &)> callback = {})
        = 0;
    // The screen (a QScreen's name) the page fills when it goes full screen;
    // empty means the screen the view is on.
    virtual void setFullScreenScreen(const QString &screenName) { m_fullScreenScreen = screenName; }
    QString fullScreenScreen() const { return m_fullScreenScreen; }

Q_SIGNALS:
    void loadStarted(const QUrl &url);
    void loadProgress(int percent);
    void loadFinished(const QUrl &url);
    // A failed load of the main page: the kind of failure as the engine names
    // it, one space, and the engine's description of it.
    void loadFailed(const QString &error);

private:
    QString m_fullScreenScreen;
};

using OrvyWebViewFactory = std::function<std::unique_ptr<OrvyWebView>(QWidget *parent)>;

} // namespace orvy
