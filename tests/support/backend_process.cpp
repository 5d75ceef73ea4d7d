/*
 * Runs the backend program as a child process on a temporary home and talks to it over HTTP.
 * Starting it sets the environment and child limits, then polls the endpoint file for the URL,
 * token and port that later requests use. The blocking calls go through one coroutine, while raw
 * bytes take their own socket; both paths share one decoder. Printed output and recorded calls
 * pile up across restarts, so a test that restarts the program sees earlier runs too.
 */
#include "support/backend_process.h"

#include "support/task_runner.h"

#include <QDir>
#include <QFile>
#include <QHostAddress>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTcpSocket>
#include <QTest>
#include <QUrl>

#include <qcoro/qcoronetworkreply.h>

#include <chrono>

#include <csignal>
#include <sys/resource.h>

namespace orvy {

// The script finds its own directory from $0 and appends to calls.txt there, which is the path
// recordFile() reads back. A call with the arguments a, b and c becomes the line "a | b | c".
BackendProcess::BackendProcess()
{
    const QString script = m_home.path() + QStringLiteral("/record.sh");
    QFile file(script);
    if (file.open(QIODevice::WriteOnly)) {
        // One line per call: the arguments joined by " | ".
        file.write("#!/bin/sh\nout=\"$(dirname \"$0\")/calls.txt\"\nfirst=1\nline=\"\"\n"
                   "for a in \"$@\"; do if [ $first = 1 ]; then line=\"$a\"; first=0; else "
                   "line=\"$line | $a\"; fi; done\n"
                   "echo \"$line\" >> \"$out\"\n");
        file.close();
        // The execute bit is needed because start() hands this path to the program as the command
        // for both the model host and the opener.
        file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner
                            | QFileDevice::ExeOwner);
    }
    // Both channels are kept so a test can look through everything printed.
    m_process.setProcessChannelMode(QProcess::MergedChannels);
}

// The program is stopped here, before the members go: m_home is declared first and so destroyed
// last, which keeps the directory in place until the process has ended.
BackendProcess::~BackendProcess()
{
    if (m_process.state() != QProcess::NotRunning) {
        m_process.kill();
        m_process.waitForFinished(5000);
    }
}

void BackendProcess::writeSettings(const QJsonObject &settings) const
{
    // The data directory may not exist before a first start. Opening for writing truncates, so
    // each call replaces the earlier settings whole.
    QDir().mkpath(dataRoot());
    QFile file(dataRoot() + QStringLiteral("/settings.json"));
    if (file.open(QIODevice::WriteOnly))
        file.write(QJsonDocument(settings).toJson());
}

bool BackendProcess::start(const QProcessEnvironment &extra)
{
    if (!m_home.isValid())
        return false;
    // Forgets the last run's endpoint, so that a start which never finds a readable file cannot
    // succeed on old values.
    m_baseUrl.clear();
    m_token.clear();
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("ORVY_UI_HOME"), m_home.path());
    env.insert(QStringLiteral("ORVY_BACKEND_MODEL_HOST"),
               m_home.path() + QStringLiteral("/record.sh"));
    env.insert(QStringLiteral("ORVY_BACKEND_OPENER"), m_home.path() + QStringLiteral("/record.sh"));
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.insert(QStringLiteral("LANG"), QStringLiteral("C.UTF-8"));
    env.insert(QStringLiteral("LC_ALL"), QStringLiteral("C.UTF-8"));
    // Inserted last, so a variable in `extra` wins over the inherited ones and over those set
    // above.
    env.insert(extra);
    m_process.setProcessEnvironment(env);
    // Copies are captured, so the child works with the values as they stood at this start; later
    // setter calls affect the next one.
    const qint64 limit = m_fileSizeLimit;
    const std::function<void()> setup = m_childSetup;
    m_process.setChildProcessModifier([limit, setup] {
        // Runs in the child between fork and exec: only async-signal-safe calls.
        if (setup)
            setup();
        if (limit <= 0)
            return;
        // Soft and hard limit are both lowered, so an unprivileged program cannot raise it again.
        // With SIGXFSZ ignored, a write past the limit returns EFBIG.
        const rlimit fileSize { rlim_t(limit), rlim_t(limit) };
        ::setrlimit(RLIMIT_FSIZE, &fileSize);
        ::signal(SIGXFSZ, SIG_IGN); // an ignored signal stays ignored across exec
    });
    const QString bin = qEnvironmentVariable("ORVY_BIN_DIR") + QStringLiteral("/orvy-backend");
    m_process.start(bin, {});
    if (!m_process.waitForStarted(30000))
        return false;
    // Ready once it has announced where it listens; the file is read until it
    // is whole, as the program may still be writing it.
    // The wait ends early when the program quits; the endpoint decides success.
    const bool settled = QTest::qWaitFor(
        [this] { return readEndpoint() || m_process.state() == QProcess::NotRunning; }, 30000);
    return settled && !m_baseUrl.isEmpty() && !m_token.isEmpty();
}

// Polled by start(). A half-written file does not parse, which gives an empty object and empty
// strings, so the result is false and the next poll tries again.
bool BackendProcess::readEndpoint()
{
    QFile file(endpointFile());
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const QJsonObject o = QJsonDocument::fromJson(file.readAll()).object();
    m_baseUrl = o.value(QStringLiteral("url")).toString();
    m_token = o.value(QStringLiteral("token")).toString().toLatin1();
    m_port = quint16(o.value(QStringLiteral("port")).toInt());
    return !m_baseUrl.isEmpty() && !m_token.isEmpty();
}

void BackendProcess::collectOutput()
{
    // A new start clears what the process object holds, so it is kept here.
    m_output += m_process.readAll();
}

QByteArray BackendProcess::outputSoFar()
{
    // A zero timeout does not wait for new output; it only lets QProcess take in what is already
    // in the pipe, without needing the event loop.
    m_process.waitForReadyRead(0);
    collectOutput();
    return m_output;
}

// A program that has already stopped gets no signal, and its last exit code is returned. One that
// crashed, or had to be killed after 20 seconds, gives -1.
int BackendProcess::terminate()
{
    if (m_process.state() != QProcess::NotRunning) {
        m_process.terminate();
        if (!m_process.waitForFinished(20000)) {
            m_process.kill();
            m_process.waitForFinished(10000);
            collectOutput();
            return -1;
        }
    }
    collectOutput();
    return m_process.exitStatus() == QProcess::NormalExit ? m_process.exitCode() : -1;
}

void BackendProcess::killHard()
{
    m_process.kill();
    m_process.waitForFinished(10000);
    collectOutput();
    // Removed only after the wait, when the dying process can no longer write the file again.
    QFile::remove(endpointFile());
    m_baseUrl.clear();
    m_token.clear();
    m_port = 0;
}

// Gives one entry per call, oldest first, or an empty list while nothing has been recorded. A call
// without arguments leaves a blank line, which is dropped here.
QStringList BackendProcess::recordedCalls() const
{
    QFile file(recordFile());
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(file.readAll()).split(u'\n', Qt::SkipEmptyParts);
}

namespace {
HttpResult decode(int status, const QByteArray &body, const QByteArray &contentType)
{
    HttpResult result;
    result.status = status;
    result.body = body;
    result.contentType = contentType;
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(body, &error);
    // An empty or non-JSON body leaves `json` as constructed, while the raw bytes stay available
    // in `body`.
    if (error.error == QJsonParseError::NoError)
        result.json
            = document.isArray() ? QJsonValue(document.array()) : QJsonValue(document.object());
    return result;
}
} // namespace

// The parameters are taken by value because the coroutine is suspended while the reply is under
// way, and references to a caller's temporaries could dangle by then.
QCoro::Task<HttpResult> BackendProcess::request(QByteArray method, QString path, QByteArray body,
                                                OrvyTest::HeaderList headers, bool withToken)
{
    QNetworkRequest request(QUrl(m_baseUrl + path));
    if (withToken)
        request.setRawHeader("X-ORVY-UI-Token", m_token);
    // Set after the token, so a header of the same name passed by a test replaces it.
    for (const auto &[name, value] : headers)
        request.setRawHeader(name, value);
    QNetworkReply *reply = m_network.sendCustomRequest(request, method, body);
    co_await qCoro(reply).waitForFinished();
    HttpResult result
        = decode(reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(),
                 reply->readAll(), reply->header(QNetworkRequest::ContentTypeHeader).toByteArray());
    // Without an HTTP response the status attribute is missing and reads as 0. An answer such as
    // 404 keeps its status and leaves transportError empty.
    if (result.status == 0)
        result.transportError = reply->errorString();
    reply->deleteLater();
    co_return result;
}

HttpResult BackendProcess::send(const QByteArray &method, const QString &path,
                                const QByteArray &body, const OrvyTest::HeaderList &headers,
                                bool withToken)
{
    // The deadline only keeps a hung program from hanging the test.
    const OrvyTest::TaskResult<HttpResult> done = OrvyTest::runTask(
        request(method, path, body, headers, withToken), std::chrono::minutes(2));
    if (done.succeeded())
        return *done.value;
    // A task that timed out or failed looks like a transport error to the caller: status 0 with
    // the reason as text.
    HttpResult failed;
    failed.transportError = done.failureText();
    return failed;
}

HttpResult BackendProcess::get(const QString &path)
{
    return send("GET", path, {}, {});
}

HttpResult BackendProcess::post(const QString &path, const QJsonValue &body)
{
    // A body that is neither object nor array, such as the default Undefined, is sent as zero
    // bytes, still with the JSON content type.
    QByteArray bytes;
    if (body.isObject())
        bytes = QJsonDocument(body.toObject()).toJson(QJsonDocument::Compact);
    else if (body.isArray())
        bytes = QJsonDocument(body.toArray()).toJson(QJsonDocument::Compact);
    return send("POST", path, bytes, { { "Content-Type", "application/json" } });
}

HttpResult BackendProcess::postRaw(const QString &path, const QByteArray &body)
{
    return send("POST", path, body, { { "Content-Type", "application/json" } });
}

HttpResult BackendProcess::del(const QString &path)
{
    return send("DELETE", path, {}, {});
}

// Needs the port from a successful start. Neither token nor headers are added, so the caller
// supplies the complete request. A failed connection returns an empty result with status 0.
HttpResult BackendProcess::sendRaw(const QByteArray &request)
{
    QTcpSocket socket;
    socket.connectToHost(QHostAddress::LocalHost, m_port);
    if (!socket.waitForConnected(10000))
        return {};
    socket.write(request);
    QByteArray data;
    qsizetype headerEnd = -1;
    qint64 length = -1;
    while (true) {
        if (headerEnd < 0) {
            headerEnd = data.indexOf("\r\n\r\n");
            if (headerEnd >= 0) {
                for (const QByteArray &line : data.left(headerEnd).split('\n')) {
                    // The prefix is 15 characters long, hence mid(15); trimming also removes the
                    // carriage return left by splitting at newlines.
                    if (line.toLower().startsWith("content-length:"))
                        length = line.mid(15).trimmed().toLongLong();
                }
            }
        }
        // The 4 is the blank line's "\r\n\r\n". With headers ending at 34 and a length of 2,
        // reading stops at 40 bytes, without waiting for a kept-alive connection to close.
        if (headerEnd >= 0 && length >= 0 && data.size() >= headerEnd + 4 + length)
            break;
        // Also ends the loop when the peer closes or stays silent for 20 seconds, which is how a
        // reply without a length finishes.
        if (!socket.waitForReadyRead(20000))
            break;
        data += socket.readAll();
    }
    // "HTTP/1.1 404 Not Found" splits into parts whose second is 404; no data at all gives status
    // 0. A length still at -1 makes mid() take everything after the headers.
    const QList<QByteArray> statusLine = data.left(data.indexOf("\r\n")).split(' ');
    const int status = statusLine.size() > 1 ? statusLine.at(1).toInt() : 0;
    return decode(status, headerEnd >= 0 ? data.mid(headerEnd + 4, length) : QByteArray(), {});
}

} // namespace orvy
