#include "common/webengine_sandbox.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLocalSocket>
#include <QUrl>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineSettings>
#include <QWebEngineView>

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
// error: "orvy-model-host <event> <pid>".
void trace(const char *event)
{
    if (!qEnvironmentVariableIsSet("ORVY_STARTUP_TRACE"))
        return;
    fprintf(stderr, "orvy-model-host %s %lld\n", event,
            static_cast<long long>(QCoreApplication::applicationPid()));
    fflush(stderr);
}

// Started ahead of time by the backend (--wait-for-page): the toolkit and the
// engine come up now, with an empty page so that its helper processes are
// running too, and the window waits for the backend to hand it a page. A
// connection that closes before a page came means the backend no longer wants
// this program: it ends.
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
        const QString title = page.value(QStringLiteral("title")).toString();
        m_view->setWindowTitle(title.isEmpty() ? QStringLiteral("Brisvel ORVY") : title);
        m_view->load(url);
        m_view->show();
        m_socket.write("taken\n");
        m_socket.flush();
        m_socket.disconnectFromServer();
        trace("page");
    }

    QWebEngineView *m_view;
    QString m_serverName;
    QLocalSocket m_socket;
    bool m_taken = false;
};

} // namespace

} // namespace orvy::backend

using namespace orvy::backend;

int main(int argc, char *argv[])
{
    orvy::relaxWebEngineSandboxForRoot();
    applyMemoryBudget(argc, argv);
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("orvy-model-host"));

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
    const QCommandLineOption check(
        QStringLiteral("check"),
        QStringLiteral("Load the page without showing it, print its title and exit "
                       "(0 when it loaded): shows whether models can run here."));
    const QCommandLineOption waitForPage(
        QStringLiteral("wait-for-page"),
        QStringLiteral("Start ahead of time and wait for the backend to hand over the page "
                       "through this local socket."),
        QStringLiteral("server"));
    parser.addOptions({ title, fps, memory, lang, root, check, waitForPage });
    parser.addPositionalArgument(QStringLiteral("url"),
                                 QStringLiteral("file:// address of the model's entry page"));
    parser.process(app);
    if (parser.isSet(waitForPage)) {
        QWebEngineView view;
        allowLocalModels(view);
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
    view.setWindowTitle(parser.value(title).isEmpty() ? QStringLiteral("Brisvel ORVY")
                                                      : parser.value(title));
    if (parser.isSet(check)) {
        QObject::connect(&view, &QWebEngineView::loadFinished, &app, [&view](bool ok) {
            fprintf(stdout, "%s %s\n", ok ? "loaded" : "failed", qPrintable(view.title()));
            fflush(stdout);
            QCoreApplication::exit(ok ? 0 : 1);
        });
        view.load(url);
        return app.exec();
    }
    view.load(url);
    view.show();
    trace("page");
    return app.exec();
}
