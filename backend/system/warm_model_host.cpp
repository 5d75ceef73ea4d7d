#include "system/warm_model_host.h"

#include "system/process_launcher.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QLocalSocket>
#include <QRandomGenerator>

#include <qcoro/qcorolocalsocket.h>

#include <csignal>
#include <cstdio>

namespace orvy::backend {

namespace {

// Longer than a model's first frame takes, so the next program never competes
// with the one just launched.
constexpr std::chrono::milliseconds kDefaultPause { 3000 };
// A program that has not said "ready" by then is taken for dead.
constexpr std::chrono::seconds kStartLimit { 30 };
constexpr std::chrono::milliseconds kTakeLimit { 3000 };
constexpr int kMaxFailedStarts = 3;

std::optional<std::chrono::milliseconds> pauseFromEnvironment()
{
    const QString value = qEnvironmentVariable("ORVY_BACKEND_MODEL_HOST_WARM_MS");
    if (value == u"off")
        return std::nullopt;
    bool ok = false;
    const int ms = value.toInt(&ok);
    return ok && ms >= 0 ? std::chrono::milliseconds(ms) : kDefaultPause;
}

} // namespace

WarmModelHost::WarmModelHost(const ProcessLauncher &launcher, QObject *parent)
    : QObject(parent)
    , m_launcher(launcher)
    , m_pause(pauseFromEnvironment())
{
    m_idle.setSingleShot(true);
    connect(&m_idle, &QTimer::timeout, this, &WarmModelHost::start);
    if (!m_pause)
        return;
    m_server.setSocketOptions(QLocalServer::UserAccessOption);
    const QString name
        = QStringLiteral("orvy-model-host-%1")
              .arg(QRandomGenerator::system()->generate64(), 16, 16, QLatin1Char('0'));
    if (!m_server.listen(name)) {
        m_pause.reset();
        return;
    }
    connect(&m_server, &QLocalServer::newConnection, this, &WarmModelHost::onConnection);
}

WarmModelHost::~WarmModelHost()
{
    // A waiting program whose backend has gone ends by itself when its
    // connection closes; one still starting finds no server and ends too.
    m_server.close();
}

void WarmModelHost::keepReady(Fit fit)
{
    m_fit = fit;
    if (m_ready && m_startedFor != fit)
        dropReady();
    scheduleStart();
}

void WarmModelHost::scheduleStart()
{
    if (!m_pause || m_ready || m_starting || m_fit.memoryMb <= 0
        || m_failedStarts >= kMaxFailedStarts)
        return;
    m_idle.start(*m_pause);
}

void WarmModelHost::start()
{
    if (m_ready || m_starting || !m_pause)
        return;
    QString why;
    if (!m_launcher.canShowModels(QStringLiteral("en"), &why))
        return;
    const QStringList arguments {
        QStringLiteral("--memory-mb"),     QString::number(m_fit.memoryMb),
        QStringLiteral("--ui-scale"),      QString::number(m_fit.uiScale),
        QStringLiteral("--wait-for-page"), m_server.fullServerName()
    };
    QString error;
    qint64 pid = 0;
    if (!m_launcher.startModelHost(arguments, &error, &pid)) {
        ++m_failedStarts;
        scheduleStart();
        return;
    }
    m_starting = true;
    m_startedFor = m_fit;
    m_startedPid = pid;
    QTimer::singleShot(kStartLimit, this, [this, pid] {
        if (!m_starting || m_startedPid != pid)
            return;
        // Never said it was ready: stuck or gone. Not waited for any longer.
        if (pid > 0)
            ::kill(pid_t(pid), SIGTERM);
        m_starting = false;
        ++m_failedStarts;
        scheduleStart();
    });
}

void WarmModelHost::onConnection()
{
    while (QLocalSocket *socket = m_server.nextPendingConnection()) {
        connect(socket, &QLocalSocket::disconnected, this, [this, socket] { forget(socket); });
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] {
            if (socket == m_ready || !socket->canReadLine())
                return;
            const bool ready = socket->readLine().trimmed() == "ready";
            if (!ready || !m_starting) {
                // Not the program we are waiting for.
                socket->disconnectFromServer();
                return;
            }
            m_starting = false;
            m_failedStarts = 0;
            m_ready = socket;
            // From here on the socket speaks only to show().
            disconnect(socket, &QLocalSocket::readyRead, this, nullptr);
            // Said on the log, so whoever watches it knows a launch now takes it.
            std::fprintf(stdout, "orvy-backend: a model window waits, ready to show\n");
            std::fflush(stdout);
            Q_EMIT readyChanged(true);
        });
    }
}

void WarmModelHost::forget(QLocalSocket *socket)
{
    socket->deleteLater();
    if (socket != m_ready)
        return;
    // The waiting program died; another one is started after a pause.
    m_ready = nullptr;
    Q_EMIT readyChanged(false);
    scheduleStart();
}

void WarmModelHost::dropReady()
{
    QLocalSocket *socket = m_ready;
    m_ready = nullptr;
    if (socket) {
        // Closing the connection ends the program.
        socket->disconnectFromServer();
        Q_EMIT readyChanged(false);
    }
}

QCoro::Task<bool> WarmModelHost::show(QString title, QString url, Fit fit)
{
    if (!m_ready || m_startedFor != fit)
        co_return false;
    QPointer<WarmModelHost> self(this);
    QPointer<QLocalSocket> socket = m_ready;
    m_ready = nullptr;
    Q_EMIT readyChanged(false);
    const QJsonObject page { { QStringLiteral("title"), title }, { QStringLiteral("url"), url } };
    socket->write(QJsonDocument(page).toJson(QJsonDocument::Compact) + '\n');
    bool taken = false;
    while (socket && socket->state() == QLocalSocket::ConnectedState && !socket->canReadLine()) {
        const bool arrived = co_await qCoro(socket.data()).waitForReadyRead(kTakeLimit);
        if (!arrived)
            break;
    }
    if (socket && socket->canReadLine())
        taken = socket->readLine().trimmed() == "taken";
    if (socket)
        socket->disconnectFromServer();
    if (self)
        scheduleStart(); // the next one, once things are quiet again
    co_return taken;
}

} // namespace orvy::backend
