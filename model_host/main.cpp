#include "common/launcher_look.h"
#include "common/presenter_channel.h"
#include "common/webengine_accessibility.h"
#include "common/webengine_sandbox.h"
#include "presenter_link.h"

#include <QAction>
#include <QApplication>
#include <QCommandLineParser>
#include <QDateTime>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLocalSocket>
#include <QScreen>
#include <QUrl>
#include <QVBoxLayout>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineSettings>
#include <QWebEngineView>
#include <QWindow>

namespace orvy::backend {

namespace {

// The memory budget becomes the page's JavaScript heap limit.
void applyMemoryBudget(int argc, char *argv[])
{
    for (int i = 1; i + 1 < argc; ++i) {
        if (qstrcmp(argv[i], "--memory-mb") == 0) {
            bool ok = false;
            const int mb = QByteArray(argv[i + 1]).toInt(&ok);
            if (ok && mb >= 128) {
                QByteArray flags = qgetenv("QTWEBENGINE_CHROMIUM_FLAGS");
                flags += " --js-flags=--max-old-space-size=" + QByteArray::number(mb);
                qputenv("QTWEBENGINE_CHROMIUM_FLAGS", flags.trimmed());
            }
        }
    }
}

// Models are self-contained: they may read their own files but reach nothing
// on the network. The window has the size a model is made for.
void allowLocalModels(QWebEngineView &view)
{
    QWebEngineSettings *settings = view.settings();
    settings->setAttribute(QWebEngineSettings::LocalContentCanAccessFileUrls, true);
    settings->setAttribute(QWebEngineSettings::LocalContentCanAccessRemoteUrls, false);
    settings->setAttribute(QWebEngineSettings::WebGLEnabled, true);
    settings->setAttribute(QWebEngineSettings::Accelerated2dCanvasEnabled, true);
    view.resize(1280, 800);
}

// With ORVY_STARTUP_TRACE set, the moments a benchmark watches, on standard
// error: "orvy-model-host <event> <pid> <wall clock, ms since the epoch>" (the
// clock a page's performance.timeOrigin counts from, so a page's own moments
// line up with these).
void trace(const char *event)
{
    static const bool enabled = qEnvironmentVariableIsSet("ORVY_STARTUP_TRACE");
    if (!enabled)
        return;
    fprintf(stderr, "orvy-model-host %s %lld %lld\n", event,
            static_cast<long long>(QCoreApplication::applicationPid()),
            static_cast<long long>(QDateTime::currentMSecsSinceEpoch()));
    fflush(stderr);
}

// Marks the page's load and the window's appearance, for the trace.
class LoadTrace : public QObject
{
public:
    explicit LoadTrace(QWebEngineView *view)
    {
        if (!qEnvironmentVariableIsSet("ORVY_STARTUP_TRACE"))
            return;
        connect(view, &QWebEngineView::loadStarted, this, [] { trace("load-started"); });
        connect(view, &QWebEngineView::loadFinished, this, [] { trace("load-finished"); });
        view->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        auto *widget = qobject_cast<QWidget *>(watched);
        if (event->type() == QEvent::Show && widget
            && !widget->testAttribute(Qt::WA_DontShowOnScreen)) {
            trace("shown");
            // The window's first exposure is the moment it is on the screen.
            if (QWindow *window = widget->windowHandle())
                window->installEventFilter(this);
        } else if (event->type() == QEvent::Expose && qobject_cast<QWindow *>(watched)) {
            trace("exposed");
            watched->removeEventFilter(this);
        }
        return false;
    }
};

// Started ahead of time by the backend (--wait-for-page): the toolkit and the
// engine come up now, with an empty page so that its helper processes are
// running too, and the window waits for the backend to hand it a page. A
// connection that closes before a page came means the backend no longer wants
// this program: it ends.
//
// The window is made and drawn ahead too, though kept off the screen: with
// its drawing surfaces and the page's compositor already up, a handed page
// only has to load, and putting the window on the screen is quick. Nobody sees
// an empty window meanwhile, and before the page comes none is on the screen.
class PageWaiter : public QObject
{
public:
    PageWaiter(QWebEngineView *view, const QString &serverName)
        : m_view(view)
        , m_serverName(serverName)
    {
        connect(&m_socket, &QLocalSocket::readyRead, this, &PageWaiter::read);
        connect(&m_socket, &QLocalSocket::disconnected, this, [this] {
            if (!m_taken)
                QCoreApplication::exit(0);
        });
        connect(&m_socket, &QLocalSocket::errorOccurred, this, [this] {
            if (!m_taken)
                QCoreApplication::exit(0);
        });
        // Ready once the empty page has loaded: its renderer is then up.
        connect(m_view, &QWebEngineView::loadFinished, this, &PageWaiter::announce,
                Qt::SingleShotConnection);
        m_view->setUrl(QUrl(QStringLiteral("about:blank")));
        m_view->setAttribute(Qt::WA_DontShowOnScreen);
        m_view->show();
    }

private:
    void announce()
    {
        m_socket.connectToServer(m_serverName);
        m_socket.write("ready\n");
        trace("ready");
    }

    void read()
    {
        if (m_taken || !m_socket.canReadLine())
            return;
        const QJsonObject page = QJsonDocument::fromJson(m_socket.readLine()).object();
        const QUrl url(page.value(QStringLiteral("url")).toString());
        if (!url.isLocalFile()) {
            QCoreApplication::exit(2);
            return;
        }
        m_taken = true;
        trace("handed");
        // The backend answers the launcher once the page is taken: said first,
        // so that neither waits for the other.
        m_socket.write("taken\n");
        m_socket.flush();
        const QString title = page.value(QStringLiteral("title")).toString();
        m_view->setWindowTitle(title.isEmpty() ? QStringLiteral("Brisvel ORVY") : title);
        m_view->load(url);
        // Onto the screen: a widget kept off it is shown anew for that.
        m_view->hide();
        m_view->setAttribute(Qt::WA_DontShowOnScreen, false);
        m_view->show();
        m_socket.disconnectFromServer();
        trace("page");
    }

    QWebEngineView *m_view;
    QString m_serverName;
    QLocalSocket m_socket;
    bool m_taken = false;
};

// The launcher's display size: Qt takes its scale factor only when the
// application object is made, so it is set before. It replaces whatever scale
// the environment carries over from the program that started the backend.
void applyDisplaySize(int argc, char *argv[])
{
    for (int i = 1; i + 1 < argc; ++i) {
        if (qstrcmp(argv[i], "--ui-scale") == 0) {
            bool ok = false;
            const int percent = QByteArray(argv[i + 1]).toInt(&ok);
            if (ok && orvy::LauncherLook::isScale(percent))
                qputenv("QT_SCALE_FACTOR", orvy::LauncherLook::scaleFactorText(percent));
        }
    }
}

QScreen *screenNamed(const QString &name)
{
    for (QScreen *screen : QGuiApplication::screens()) {
        if (screen->name() == name)
            return screen;
    }
    return QGuiApplication::primaryScreen();
}

// Presenting: the page fills the screen named, and Escape turns it back into
// an ordinary window on that screen (in a lesson Escape is the presenter's).
void present(QWidget &view, const QString &screenName, bool escapeLeaves = true)
{
    QScreen *screen = screenNamed(screenName);
    view.setGeometry(screen->geometry());
    if (!escapeLeaves) {
        view.showFullScreen();
        return;
    }
    auto *leave = new QAction(&view);
    leave->setShortcut(Qt::Key_Escape);
    leave->setShortcutContext(Qt::WindowShortcut);
    view.addAction(leave);
    QObject::connect(leave, &QAction::triggered, &view, [&view, screen] {
        if (!view.isFullScreen())
            return;
        view.showNormal();
        const QRect area = screen->availableGeometry();
        const QSize size = QSize(1280, 800).boundedTo(area.size());
        view.setGeometry(QRect(area.center() - QPoint(size.width() / 2, size.height() / 2), size));
    });
    view.showFullScreen();
}

// A step of a lesson: the page inside a window of its own, so that the keys
// the page lets go reach the window, which hands the presenter's on.
int showForLesson(QWebEngineView &view, const QUrl &url, const QString &launcher,
                  const QString &screenName)
{
    QWidget window;
    auto *link = new PresenterLink(&window);
    if (!link->connectTo(launcher))
        return 0;
    window.setWindowTitle(view.windowTitle());
    auto *layout = new QVBoxLayout(&window);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(&view);
    window.setFocusProxy(&view);
    view.load(url);
    if (screenName.isEmpty()) {
        window.resize(1280, 800);
        window.show();
    } else {
        present(window, screenName, false);
    }
    // The clicker's keys go to the window that came up last: this one.
    window.activateWindow();
    view.setFocus();
    trace("page");
    const int code = QApplication::exec();
    // The view is the window's child on the stack: it goes before the window.
    layout->removeWidget(&view);
    view.setParent(nullptr);
    return code;
}

} // namespace

} // namespace orvy::backend

using namespace orvy::backend;

int main(int argc, char *argv[])
{
    orvy::relaxWebEngineSandboxForRoot();
    orvy::exposeWebPagesToScreenReaders();
    applyMemoryBudget(argc, argv);
    applyDisplaySize(argc, argv);
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("orvy-model-host"));
    trace("started");

    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("Shows a Brisvel ORVY model in its own window"));
    parser.addHelpOption();
    const QCommandLineOption title(QStringLiteral("title"), QStringLiteral("Window title."),
                                   QStringLiteral("text"));
    const QCommandLineOption fps(QStringLiteral("fps"), QStringLiteral("Render frame rate."),
                                 QStringLiteral("n"));
    const QCommandLineOption memory(QStringLiteral("memory-mb"),
                                    QStringLiteral("Memory budget in MB."), QStringLiteral("n"));
    const QCommandLineOption lang(QStringLiteral("lang"), QStringLiteral("zh-CN or en."),
                                  QStringLiteral("code"));
    const QCommandLineOption root(QStringLiteral("model-root"),
                                  QStringLiteral("The model's folder."), QStringLiteral("path"));
    const QCommandLineOption uiScale(QStringLiteral("ui-scale"),
                                     QStringLiteral("Display size in percent (100 to 200)."),
                                     QStringLiteral("n"));
    const QCommandLineOption presentOn(
        QStringLiteral("present-on"),
        QStringLiteral("Present: full screen on the screen of this name; Escape leaves."),
        QStringLiteral("screen"));
    const QCommandLineOption check(
        QStringLiteral("check"),
        QStringLiteral("Load the page without showing it, print its title and exit "
                       "(0 when it loaded): shows whether models can run here."));
    const QCommandLineOption waitForPage(
        QStringLiteral("wait-for-page"),
        QStringLiteral("Start ahead of time and wait for the backend to hand over the page "
                       "through this local socket."),
        QStringLiteral("server"));
    const QCommandLineOption presenterKeys(
        QString::fromLatin1(orvy::PresenterChannel::kOption),
        QStringLiteral("Shown for a step of a lesson: hand the presenter's keys back to the "
                       "launcher through this local socket, and close when it lets go."),
        QStringLiteral("socket"));
    parser.addOptions(
        { title, fps, memory, lang, root, uiScale, presentOn, presenterKeys, check, waitForPage });
    parser.addPositionalArgument(QStringLiteral("url"),
                                 QStringLiteral("file:// address of the model's entry page"));
    parser.process(app);
    if (parser.isSet(waitForPage)) {
        QWebEngineView view;
        allowLocalModels(view);
        LoadTrace loadTrace(&view);
        PageWaiter waiter(&view, parser.value(waitForPage));
        return app.exec();
    }
    if (parser.positionalArguments().size() != 1)
        parser.showHelp(2);
    const QUrl url(parser.positionalArguments().first());
    if (!url.isLocalFile()) {
        fprintf(stderr, "orvy-model-host: only local model pages are shown\n");
        return 2;
    }

    QWebEngineView view;
    allowLocalModels(view);
    LoadTrace loadTrace(&view);
    view.setWindowTitle(parser.value(title).isEmpty() ? QStringLiteral("Brisvel ORVY")
                                                      : parser.value(title));
    if (parser.isSet(check)) {
        // Presenting is checked too: then the window is shown, and a second
        // line says how (full screen or not, on which screen, at what scale,
        // where: x y width height).
        const bool presenting = parser.isSet(presentOn);
        QObject::connect(&view, &QWebEngineView::loadFinished, &app, [&view, presenting](bool ok) {
            fprintf(stdout, "%s %s\n", ok ? "loaded" : "failed", qPrintable(view.title()));
            const QRect frame = view.geometry();
            if (presenting)
                fprintf(stdout, "%s %s %g %d %d %d %d\n",
                        view.isFullScreen() ? "fullscreen" : "windowed",
                        qPrintable(view.screen()->name()), view.devicePixelRatioF(), frame.x(),
                        frame.y(), frame.width(), frame.height());
            fflush(stdout);
            QCoreApplication::exit(ok ? 0 : 1);
        });
        view.load(url);
        if (presenting)
            present(view, parser.value(presentOn));
        return app.exec();
    }
    if (parser.isSet(presenterKeys))
        return showForLesson(view, url, parser.value(presenterKeys), parser.value(presentOn));
    view.load(url);
    if (parser.isSet(presentOn))
        present(view, parser.value(presentOn));
    else
        view.show();
    trace("page");
    return app.exec();
}
