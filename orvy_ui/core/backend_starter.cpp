#include "core/backend_starter.h"

#include "common/home_rule.h"
#include "core/api/endpoint.h"
#include "core/while_alive.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QFuture>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPromise>
#include <QTcpSocket>
#include <QTimer>
#include <QUrl>

#include <qcoro/qcorofuture.h>
#include <qcoro/qcorotimer.h>

#include <cstdio>

namespace orvy {

namespace {

using namespace std::chrono_literals;

// Enough of the backend's complaints to say why it ended; older lines go.
constexpr qsizetype kErrorTailBytes = 4096;
constexpr auto kPollPause = 50ms;
// Between tries while another backend keeps the home without having announced itself.
constexpr auto kGiveWayPause = 250ms;
constexpr auto kConnectLimit = 2s;

// Whether something accepts a TCP connection there. A refusal ends the wait at
// once (QCoro's waitForConnected would sit out its whole time limit).
QCoro::Task<bool> acceptsConnections(QString host, quint16 port)
{
    QPromise<bool> outcome;
    outcome.start();
    // Made after the promise, so it goes first: nothing it emits while closing
    // can reach a promise that is already gone.
    QTcpSocket socket;
    QFuture<bool> answered = outcome.future();
    const auto settle = [&outcome](bool connected) {
        if (outcome.future().isFinished())
            return;
        outcome.addResult(connected);
        outcome.finish();
    };
    QObject::connect(&socket, &QAbstractSocket::connected, &socket, [settle] { settle(true); });
    QObject::connect(&socket, &QAbstractSocket::errorOccurred, &socket,
                     [settle] { settle(false); });
    // A timer of this frame, not QTimer::singleShot: that one would outlive the
    // answer and wake the idle launcher once more when its time is up.
    QTimer limit;
    limit.setSingleShot(true);
    QObject::connect(&limit, &QTimer::timeout, &socket, [settle] { settle(false); });
    limit.start(kConnectLimit);
    socket.connectToHost(host, port);
    const bool connected = co_await answered;
    co_return connected;
}

} // namespace

BackendStarter::BackendStarter(QString program, QObject *parent)
    : QObject(parent)
    , m_program(std::move(program))
{
    // Its output still reaches the terminal the launcher was started from;
    // stderr passes through here so the last of it can explain a failed start.
    m_process.setProcessChannelMode(QProcess::ForwardedOutputChannel);
    connect(&m_process, &QProcess::readyReadStandardError, this, &BackendStarter::keepErrorOutput);
}

BackendStarter::~BackendStarter()
{
    stop();
}

QString BackendStarter::endpointFile() const
{
    // The backend's own rule for its home, applied to the backend's folder.
    const InstallLayout layout(QFileInfo(m_program).absolutePath());
    return HomeRule::rootFor(layout) + QStringLiteral("/.ORVY/ui-backend.json");
}

bool BackendStarter::isRunning() const
{
    return m_process.state() != QProcess::NotRunning;
}

qint64 BackendStarter::processId() const
{
    return m_process.processId();
}

QCoro::Task<bool> BackendStarter::isNeeded(QString baseUrl)
{
    if (OrvyEndpointDiscovery::environmentBaseUrl() || isRunning())
        co_return false;
    const QUrl url(baseUrl);
    if (!url.isValid() || url.port() <= 0)
        co_return true;
    auto probe = whileAlive(this, acceptsConnections(url.host(), quint16(url.port())));
    const std::optional<bool> answered = co_await probe;
    if (!answered)
        co_return false;
    co_return !*answered && !isRunning();
}

QCoro::Task<std::optional<QString>> BackendStarter::start()
{
    if (isRunning())
        co_return std::nullopt;
    if (!QFileInfo(m_program).isExecutable())
        co_return QStringLiteral("%1 is missing or cannot be run")
            .arg(QDir::toNativeSeparators(m_program));
    m_errorTail.clear();
    launch();
    QElapsedTimer waited;
    waited.start();
    QElapsedTimer sinceGivenWay;
    // Each pause is a timer of its own; the file is small and read only here.
    while (true) {
        if (endpointIsOurs())
            co_return std::nullopt;
        if (!isRunning()) {
            if (!endedForHomeInUse())
                co_return endedText();
            // Another launcher opened at the same moment started the backend
            // that keeps this home; it serves us too once it has announced itself.
            if (QFileInfo::exists(endpointFile()))
                co_return std::nullopt;
            // Or the one keeping it is on its way out (its window was closed
            // and has taken its announcement away): the home is free in a
            // moment, so ours tries again until one of them has announced itself.
            if (!sinceGivenWay.isValid()) {
                sinceGivenWay.start();
            } else if (sinceGivenWay.elapsed() >= kGiveWayPause.count()) {
                sinceGivenWay.invalidate();
                launch();
            }
        }
        if (waited.elapsed() >= m_startLimit.count()) {
            if (!isRunning())
                co_return endedText();
            stop();
            co_return QStringLiteral("%1 did not announce itself within %2 s")
                .arg(QFileInfo(m_program).fileName())
                .arg(double(m_startLimit.count()) / 1000.0);
        }
        auto pause = whileAlive(this, QCoro::sleepFor(kPollPause));
        if (!co_await pause)
            co_return QStringLiteral("stopped");
    }
}

void BackendStarter::launch()
{
    // --exit-with-parent: should the launcher crash, the backend does not
    // linger; on an ordinary exit the destructor ends it.
    m_process.start(m_program, { QStringLiteral("--exit-with-parent") });
}

bool BackendStarter::endpointIsOurs() const
{
    // A file left by an earlier backend must not count: only ours carries our pid.
    QFile file(endpointFile());
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const QJsonObject announced = QJsonDocument::fromJson(file.readAll()).object();
    return announced.value(QStringLiteral("pid")).toInteger(-1) == m_process.processId();
}

bool BackendStarter::endedForHomeInUse() const
{
    return m_process.exitStatus() == QProcess::NormalExit
        && m_process.exitCode() == HomeRule::kHomeInUseExitCode;
}

void BackendStarter::keepErrorOutput()
{
    const QByteArray chunk = m_process.readAllStandardError();
    std::fwrite(chunk.constData(), 1, size_t(chunk.size()), stderr);
    m_errorTail.append(chunk);
    if (m_errorTail.size() > kErrorTailBytes)
        m_errorTail.remove(0, m_errorTail.size() - kErrorTailBytes);
}

QString BackendStarter::endedText() const
{
    const QString name = QFileInfo(m_program).fileName();
    QString text;
    if (m_process.error() == QProcess::FailedToStart)
        text = QStringLiteral("%1 could not be started: %2").arg(name, m_process.errorString());
    else if (m_process.exitStatus() == QProcess::CrashExit)
        text = QStringLiteral("%1 crashed").arg(name);
    else
        text = QStringLiteral("%1 ended with exit code %2").arg(name).arg(m_process.exitCode());
    const QString said = QString::fromLocal8Bit(m_errorTail).trimmed();
    if (!said.isEmpty())
        text += QStringLiteral(": ") + said.section(u'\n', -1); // its last word is the reason
    return text;
}

void BackendStarter::stop()
{
    if (!isRunning())
        return;
    // SIGTERM lets it remove its endpoint file on the way out.
    m_process.terminate();
    if (!m_process.waitForFinished(5000)) {
        m_process.kill();
        m_process.waitForFinished(1000);
    }
}

} // namespace orvy
