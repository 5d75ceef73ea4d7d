#include "webengine_view.h"

#include <QAction>
#include <QApplication>
#include <QKeyEvent>
#include <QMetaEnum>
#include <QScreen>
#include <QTimer>
#include <QVBoxLayout>
#include <QWebEngineFullScreenRequest>
#include <QWebEngineLoadingInfo>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineSettings>
#include <QWebEngineUrlRequestInfo>
#include <QWebEngineUrlRequestInterceptor>
#include <QWebEngineView>
#include <QWheelEvent>
#include <QWindow>

namespace orvy {

namespace {

QString originOf(const QUrl &url)
{
    return url
        .adjusted(QUrl::RemovePath | QUrl::RemoveQuery | QUrl::RemoveFragment
                  | QUrl::RemoveUserInfo)
        .toString(QUrl::FullyEncoded);
}

// Schemes that never leave the page: inline data, object URLs, blank pages.
bool isLocalScheme(const QUrl &url)
{
    const QString scheme = url.scheme();
    return scheme == u"data" || scheme == u"blob" || url.toString() == u"about:blank";
}

// One profile for every courseware view of the process: on disk, so the
// HTTP cache and the course's local storage work as in a normal browser.
QWebEngineProfile *coursewareProfile()
{
    static QPointer<QWebEngineProfile> profile;
    if (!profile) {
        profile = new QWebEngineProfile(QStringLiteral("orvy-courseware"), qApp);
        profile->setHttpCacheType(QWebEngineProfile::DiskHttpCache);
        profile->setPersistentCookiesPolicy(QWebEngineProfile::NoPersistentCookies);
    }
    return profile;
}

} // namespace

// Ctrl+wheel and pinch would zoom the page; the course is laid out for 100 %.
class WebEngineView::ZoomBlocker : public QObject
{
public:
    using QObject::QObject;
    bool enabled = true;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (enabled) {
            if (event->type() == QEvent::Wheel
                && static_cast<QWheelEvent *>(event)->modifiers().testFlag(Qt::ControlModifier))
                return true;
            if (event->type() == QEvent::NativeGesture)
                return true;
        }
        if (event->type() == QEvent::ChildAdded) {
            // The engine draws through a child widget it adds later; watch it too.
            if (auto *child = static_cast<QChildEvent *>(event)->child();
                child && child->isWidgetType())
                child->installEventFilter(this);
        }
        return QObject::eventFilter(watched, event);
    }
};

class WebEngineView::OriginFilter : public QWebEngineUrlRequestInterceptor
{
public:
    explicit OriginFilter(WebEngineView *owner)
        : QWebEngineUrlRequestInterceptor(owner)
        , m_owner(owner)
    {
    }

    void interceptRequest(QWebEngineUrlRequestInfo &info) override
    {
        const QUrl url = info.requestUrl();
        if (m_owner->isAllowed(url))
            return;
        info.block(true);
        QMetaObject::invokeMethod(
            m_owner, [owner = m_owner, url] { Q_EMIT owner->requestBlocked(url); },
            Qt::QueuedConnection);
    }

private:
    QPointer<WebEngineView> m_owner;
};

class WebEngineView::Page : public QWebEnginePage
{
public:
    Page(QWebEngineProfile *profile, WebEngineView *owner)
        : QWebEnginePage(profile, owner)
        , m_owner(owner)
    {
    }

protected:
    // No pop-ups and no new windows, whatever the course's scripts ask.
    QWebEnginePage *createWindow(WebWindowType) override { return nullptr; }

    // A link out of the course is refused quietly rather than turned into a
    // load failure that would take the course off the screen.
    bool acceptNavigationRequest(const QUrl &url, NavigationType type, bool isMainFrame) override
    {
        if (!m_owner->isAllowed(url)) {
            Q_EMIT m_owner->requestBlocked(url);
            return false;
        }
        return QWebEnginePage::acceptNavigationRequest(url, type, isMainFrame);
    }

    void javaScriptConsoleMessage(JavaScriptConsoleMessageLevel level, const QString &message,
                                  int line, const QString &source) override
    {
        if (level == ErrorMessageLevel)
            qWarning("courseware script error: %s (%s:%d)", qPrintable(message), qPrintable(source),
                     line);
        Q_EMIT m_owner->consoleMessage(int(level), message, line, source);
    }

private:
    WebEngineView *m_owner;
};

OrvyWebViewFactory WebEngineView::factory()
{
    return [](QWidget *parent) -> std::unique_ptr<OrvyWebView> {
        return std::make_unique<WebEngineView>(parent);
    };
}

WebEngineView::WebEngineView(QWidget *parent)
    : m_container(new QWidget(parent))
{
    m_container->setObjectName(QStringLiteral("webEngineContainer"));
    m_layout = new QVBoxLayout(m_container);
    m_layout->setContentsMargins(0, 0, 0, 0);

    m_view = new QWebEngineView(m_container);
    m_page = new Page(coursewareProfile(), this);
    m_filter = new OriginFilter(this);
    m_page->setUrlRequestInterceptor(m_filter);
    m_page->setBackgroundColor(Qt::white); // opaque, whatever the theme
    m_view->setPage(m_page);
    m_layout->addWidget(m_view);

    m_zoomBlocker = new ZoomBlocker(m_view);
    m_view->installEventFilter(m_zoomBlocker);
    for (QWidget *child : m_view->findChildren<QWidget *>())
        child->installEventFilter(m_zoomBlocker);

    // Escape leaves full screen, as in any browser.
    auto *leave = new QAction(m_view);
    leave->setShortcut(Qt::Key_Escape);
    leave->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    m_view->addAction(leave);
    connect(leave, &QAction::triggered, this, [this] {
        if (m_fullScreen)
            m_page->triggerAction(QWebEnginePage::ExitFullScreen);
    });

    connect(m_page, &QWebEnginePage::fullScreenRequested, this,
            [this](QWebEngineFullScreenRequest request) {
                if (!m_settings.allowsFullscreen && request.toggleOn()) {
                    request.reject();
                    return;
                }
                request.accept();
                setFullScreen(request.toggleOn());
            });
    connect(m_page, &QWebEnginePage::loadStarted, this,
            [this] { Q_EMIT loadStarted(m_page->url()); });
    connect(m_page, &QWebEnginePage::loadProgress, this, &OrvyWebView::loadProgress);
    connect(m_page, &QWebEnginePage::loadingChanged, this,
            [this](const QWebEngineLoadingInfo &info) {
                switch (info.status()) {
                case QWebEngineLoadingInfo::LoadStartedStatus:
                    break;
                case QWebEngineLoadingInfo::LoadSucceededStatus:
                case QWebEngineLoadingInfo::LoadStoppedStatus:
                    Q_EMIT loadFinished(info.url());
                    break;
                case QWebEngineLoadingInfo::LoadFailedStatus: {
                    // A refused or blocked address is not a failure of the course.
                    if (!isAllowed(info.url())) {
                        Q_EMIT loadFinished(m_page->url());
                        break;
                    }
                    const char *domain
                        = QMetaEnum::fromType<QWebEngineLoadingInfo::ErrorDomain>().valueToKey(
                            info.errorDomain());
                    Q_EMIT loadFailed(QString::fromLatin1(domain ? domain : "Error") + u' '
                                      + info.errorString());
                    break;
                }
                }
            });
    connect(m_page, &QWebEnginePage::renderProcessTerminated, this,
            [this](QWebEnginePage::RenderProcessTerminationStatus status, int exitCode) {
                if (status == QWebEnginePage::NormalTerminationStatus)
                    return;
                Q_EMIT loadFailed(
                    QStringLiteral("RenderProcessTerminated the page's process ended (code %1)")
                        .arg(exitCode));
            });

    applySettings(m_settings);
}

WebEngineView::~WebEngineView()
{
    if (m_fullScreen)
        delete m_view; // outside the container while full screen
    delete m_container.data();
}

QWidget *WebEngineView::widget()
{
    return m_container;
}

bool WebEngineView::isAllowed(const QUrl &url) const
{
    if (m_settings.allowedOrigins.isEmpty() || isLocalScheme(url))
        return true;
    return m_settings.allowedOrigins.contains(originOf(url));
}

void WebEngineView::applySettings(const OrvyWebViewSettings &settings)
{
    m_settings = settings;
    QWebEngineSettings *s = m_page->settings();
    s->setAttribute(QWebEngineSettings::JavascriptEnabled, settings.javaScriptEnabled);
    s->setAttribute(QWebEngineSettings::PlaybackRequiresUserGesture,
                    settings.mediaPlaybackRequiresUserGesture);
    // Media always plays inline in a desktop engine; nothing to set for it.
    s->setAttribute(QWebEngineSettings::FullScreenSupportEnabled, settings.allowsFullscreen);
    s->setAttribute(QWebEngineSettings::JavascriptCanOpenWindows, settings.supportMultipleWindows);
    s->setAttribute(QWebEngineSettings::LocalStorageEnabled, true);
    s->setAttribute(QWebEngineSettings::JavascriptCanAccessClipboard, false);
    s->setAttribute(QWebEngineSettings::LocalContentCanAccessRemoteUrls, false);
    s->setAttribute(QWebEngineSettings::AllowRunningInsecureContent, false);
    s->setAttribute(QWebEngineSettings::PluginsEnabled, false);
    m_page->profile()->setHttpCacheType(settings.cacheEnabled ? QWebEngineProfile::DiskHttpCache
                                                              : QWebEngineProfile::NoCache);
    if (!settings.supportZoom)
        m_page->setZoomFactor(1.0);
    m_zoomBlocker->enabled = !settings.supportZoom;
    // The course reads navigator.languages, which the engine takes from here.
    if (!settings.acceptLanguage.isEmpty())
        m_page->profile()->setHttpAcceptLanguage(settings.acceptLanguage);
    if (const QColor background(settings.backgroundColor); background.isValid()) {
        m_page->setBackgroundColor(background);
        // The engine's own surface comes up a moment after the widget; what
        // shows until then is this, not black.
        for (QWidget *widget : { m_container.data(), static_cast<QWidget *>(m_view) }) {
            QPalette palette = widget->palette();
            palette.setColor(QPalette::Window, background);
            palette.setColor(QPalette::Base, background);
            widget->setPalette(palette);
            widget->setAutoFillBackground(true);
        }
    }
}

void WebEngineView::load(const QUrl &url)
{
    m_page->load(url);
}

QUrl WebEngineView::url() const
{
    return m_page->url();
}

void WebEngineView::runJavaScript(const QString &script,
                                  std::function<void(const QVariant &)> callback)
{
    grantUserActivation();
    runOnceActive(
        script, callback ? std::move(callback) : [](const QVariant &) {}, 200);
}

void WebEngineView::runOnceActive(const QString &script,
                                  std::function<void(const QVariant &)> callback, int checksLeft)
{
    // The key press and the script travel to the page by different routes;
    // the script waits until the page has seen the press (a few milliseconds),
    // and runs anyway once the checks run out.
    static const QString isActive
        = QStringLiteral("navigator.userActivation ? navigator.userActivation.isActive : true");
    m_page->runJavaScript(isActive, 0,
                          [self = QPointer<WebEngineView>(this), script, callback,
                           checksLeft](const QVariant &active) {
                              if (!self)
                                  return;
                              if (active.toBool() || checksLeft <= 0) {
                                  self->m_page->runJavaScript(script, 0, callback);
                                  return;
                              }
                              QTimer::singleShot(5, self, [self, script, callback, checksLeft] {
                                  if (self)
                                      self->runOnceActive(script, callback, checksLeft - 1);
                              });
                          });
}

void WebEngineView::grantUserActivation()
{
    // The host runs a script only in answer to the user (the full-screen
    // button), but the engine does not count a script as the user's act, and
    // requestFullscreen() needs one. A key press that no page acts on (F24,
    // absent from real keyboards) gives the page that activation.
    QWidget *target = m_view->focusProxy() ? m_view->focusProxy() : m_view;
    QKeyEvent press(QEvent::KeyPress, Qt::Key_F24, Qt::NoModifier);
    QKeyEvent release(QEvent::KeyRelease, Qt::Key_F24, Qt::NoModifier);
    QCoreApplication::sendEvent(target, &press);
    QCoreApplication::sendEvent(target, &release);
}

void WebEngineView::setFullScreen(bool on)
{
    if (on == m_fullScreen)
        return;
    m_fullScreen = on;
    if (on) {
        m_view->setParent(nullptr);
        // On the screen asked for (presenting), else on the one the window is on.
        QScreen *screen = m_container ? m_container->screen() : nullptr;
        for (QScreen *candidate : QGuiApplication::screens()) {
            if (!fullScreenScreen().isEmpty() && candidate->name() == fullScreenScreen())
                screen = candidate;
        }
        if (screen) {
            m_view->winId();
            m_view->windowHandle()->setScreen(screen);
            m_view->setGeometry(screen->geometry());
        }
        m_view->showFullScreen();
    } else {
        m_view->showNormal();
        m_layout->addWidget(m_view);
        m_view->show();
    }
    m_view->setFocus();
    Q_EMIT fullScreenChanged(on);
}

} // namespace orvy
