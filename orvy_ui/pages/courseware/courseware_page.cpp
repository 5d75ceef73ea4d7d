/*
 * Runs a courseware session and shows its start page in a web view supplied by the plugins. When a
 * change report finds the session with a port, the view is created and loaded; the view's own
 * reports then feed m_loadProgress and m_error. redraw() turns that state into one of three pages
 * of a stack: failure, spinner or web host. Once m_error is set it stays set, so the failure text
 * remains on show.
 */
#include "pages/courseware/courseware_page.h"

#include "core/i18n.h"
#include "core/presentation_screen.h"
#include "courseware_server/courseware_session.h"
#include "host_api/plugin_registry.h"
#include "pages/courseware/courseware_progress_line.h"
#include "pages/courseware/courseware_toolbar.h"
#include "widgets/components/orvy_text.h"
#include "widgets/controls/orvy_spinner.h"

#include <QEvent>
#include <QScreen>
#include <QStackedWidget>
#include <QTimer>
#include <QVBoxLayout>

namespace orvy {

CoursewarePage::CoursewarePage(const OrvyPluginRegistry *plugins, QWidget *parent)
    : QWidget(parent)
    , m_plugins(plugins)
    , m_session(new CoursewareSession(this))
{
    setObjectName(QStringLiteral("coursewarePage"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    m_toolbar = new CoursewareToolbar(this);
    layout->addWidget(m_toolbar);

    m_body = new QStackedWidget(this);
    layout->addWidget(m_body, 1);

    auto *failureBox = new QWidget(m_body);
    failureBox->setObjectName(QStringLiteral("coursewareFailureBox"));
    auto *failureLayout = new QVBoxLayout(failureBox);
    failureLayout->setContentsMargins(32, 32, 32, 32);
    m_failure
        = new OrvyText(QString(), OrvyTextLook { 14, QFont::Normal, 0, 1.5, &OrvyColors::muted },
                       OrvyText::Mode::Wrap, failureBox);
    m_failure->setObjectName(QStringLiteral("coursewareFailure"));
    m_failure->setAlignment(Qt::AlignCenter);
    failureLayout->addWidget(m_failure, 0, Qt::AlignVCenter);
    m_body->addWidget(failureBox);

    m_spinner = new QWidget(m_body);
    m_spinner->setObjectName(QStringLiteral("coursewareSpinner"));
    auto *spinnerLayout = new QVBoxLayout(m_spinner);
    spinnerLayout->addWidget(new OrvySpinner(m_spinner), 0, Qt::AlignCenter);
    m_body->addWidget(m_spinner);

    m_webHost = new QWidget(m_body);
    m_webHost->setObjectName(QStringLiteral("coursewareWebHost"));
    // The course's page colour, not black, until the view has painted.
    m_webHost->setAutoFillBackground(true);
    QPalette pagePalette = m_webHost->palette();
    pagePalette.setColor(QPalette::Window, QColor(QString::fromLatin1(kPageColour)));
    m_webHost->setPalette(pagePalette);
    auto *webLayout = new QVBoxLayout(m_webHost);
    webLayout->setContentsMargins(0, 0, 0, 0);
    m_webHost->installEventFilter(this);
    m_body->addWidget(m_webHost);

    // A child of m_webHost but not in its layout, so eventFilter() has to give it its geometry.
    m_progress = new CoursewareProgressLine(m_webHost);
    m_progress->setObjectName(QStringLiteral("coursewareProgress"));

    connect(m_toolbar, &CoursewareToolbar::refreshClicked, this, &CoursewarePage::reload);
    connect(m_toolbar, &CoursewareToolbar::fullScreenClicked, this,
            &CoursewarePage::requestFullScreen);
    connect(m_toolbar, &CoursewareToolbar::presentClicked, this, &CoursewarePage::present);
    connect(m_session, &CoursewareSession::changed, this, &CoursewarePage::onSessionChanged);

    // With no view yet this selects the spinner; without it the stack would open on its first
    // page, the failure box with no text.
    redraw();
    // Started from the event loop: a copy that is ready at once would
    // otherwise report back into a page still being constructed.
    QTimer::singleShot(0, m_session, &CoursewareSession::start);
}

CoursewarePage::~CoursewarePage()
{
    // The view goes first, so nothing it reports can reach a page being torn
    // down; the session then stops its server and deletes the copy.
    m_webView.reset();
}

std::optional<quint16> CoursewarePage::port() const
{
    return m_session->port();
}

QString CoursewarePage::rootDir() const
{
    return m_session->rootDir();
}

std::optional<QString> CoursewarePage::error() const
{
    return m_error;
}

QUrl CoursewarePage::startUrl() const
{
    return m_session->startUrl();
}

OrvyWebViewSettings CoursewarePage::webViewSettings(const QString &origin)
{
    OrvyWebViewSettings settings;
    settings.javaScriptEnabled = true;
    settings.mediaPlaybackRequiresUserGesture = false;
    settings.allowsInlineMediaPlayback = true;
    settings.allowsFullscreen = true;
    settings.supportZoom = false;
    settings.cacheEnabled = true;
    settings.supportMultipleWindows = false;
    // The session's origin is the single entry, handed in by createWebView().
    settings.allowedOrigins = { origin };
    settings.acceptLanguage = I18n::language();
    // The same colour as the palette of m_webHost, so the view covers its host without a visible
    // change.
    settings.backgroundColor = QString::fromLatin1(kPageColour);
    return settings;
}

void CoursewarePage::onSessionChanged()
{
    // After a failure, later session reports are ignored and the first reason stays on show.
    if (m_error)
        return;
    // The error is asked for before the port, so a session that has both gets no view. The test on
    // m_webView keeps repeated reports from building a second one.
    if (const auto failure = m_session->error())
        m_error = *failure;
    else if (m_session->port() && !m_webView)
        createWebView();
    redraw();
}

// Ends with either a loading view in m_webView or a reason in m_error; onSessionChanged() redraws
// afterwards in both cases. A null registry and one that returns no view are treated alike.
void CoursewarePage::createWebView()
{
    std::unique_ptr<OrvyWebView> view
        = m_plugins ? m_plugins->createWebView(m_webHost) : std::unique_ptr<OrvyWebView>();
    if (!view) {
        m_error = QStringLiteral("no embedded web view is available");
        return;
    }
    m_webView = std::move(view);
    // Connections and settings come before load(), so no early report is missed and the first page
    // already runs under these settings.
    connect(m_webView.get(), &OrvyWebView::loadProgress, this, &CoursewarePage::onProgress);
    connect(m_webView.get(), &OrvyWebView::loadFinished, this, &CoursewarePage::onLoadStopped);
    connect(m_webView.get(), &OrvyWebView::loadFailed, this, &CoursewarePage::onLoadError);
    m_webView->applySettings(webViewSettings(m_session->origin()));
    m_webHost->layout()->addWidget(m_webView->widget());
    // The view's widget joins the host after the bar was made and would otherwise cover it.
    m_progress->raise();
    m_webView->load(m_session->startUrl());
}

void CoursewarePage::reload()
{
    // A fresh visit of the start page, wherever the course has got to.
    if (m_session->port() && m_webView)
        m_webView->load(m_session->startUrl());
}

void CoursewarePage::requestFullScreen()
{
    if (!m_webView)
        return;
    // Clears a screen that an earlier present() may have set, before the script runs.
    m_webView->setFullScreenScreen(QString());
    m_webView->runJavaScript(QString::fromUtf8(kFullScreenScript));
}

void CoursewarePage::present()
{
    if (!m_webView)
        return;
    // The name of the screen this window is on goes into the choice. When no screen is chosen, the
    // empty name is passed, the same value requestFullScreen() uses.
    const QScreen *here = window()->screen();
    m_webView->setFullScreenScreen(
        PresentationScreen::chooseNow(here ? here->name() : QString()).value_or(QString()));
    m_webView->runJavaScript(QString::fromUtf8(kFullScreenScript));
}

void CoursewarePage::onProgress(int percent)
{
    // 100 is left to the load-stopped report, which hides the bar.
    if (percent >= 100)
        return;
    // A report of 42 becomes 0.42, and a negative one counts as 0.
    m_loadProgress = std::max(0, percent) / 100.0;
    redraw();
}

void CoursewarePage::onLoadStopped()
{
    // Exactly 1 makes redraw() hide the bar; the highest report onProgress() lets through, 99,
    // gives 0.99 and keeps it visible.
    m_loadProgress = 1;
    redraw();
}

void CoursewarePage::onLoadError(const QString &kindAndDescription)
{
    // An earlier reason is kept, since a later failure may only follow from it.
    if (!m_error)
        m_error = kindAndDescription;
    redraw();
}

void CoursewarePage::redraw()
{
    // Tested first, so an error replaces the course even when a view exists and has loaded.
    if (m_error) {
        m_failure->setText(QString::fromUtf8(kFailurePrefix) + *m_error);
        // The stack holds the box around the text, not the text itself, so the parent is what gets
        // selected.
        m_body->setCurrentWidget(m_failure->parentWidget());
        return;
    }
    // Both are needed: the port can be there before the view has been made.
    if (!m_session->port() || !m_webView) {
        m_body->setCurrentWidget(m_spinner);
        return;
    }
    m_body->setCurrentWidget(m_webHost);
    m_progress->setValue(m_loadProgress);
    m_progress->setVisible(m_loadProgress < 1);
}

bool CoursewarePage::eventFilter(QObject *watched, QEvent *event)
{
    // The bar floats over the view's top edge rather than pushing it down.
    if (watched == m_webHost && event->type() == QEvent::Resize)
        m_progress->setGeometry(0, 0, m_webHost->width(), CoursewareProgressLine::kHeight);
    // The event is passed on, so the host still resizes the view in its layout.
    return QWidget::eventFilter(watched, event);
}

} // namespace orvy
