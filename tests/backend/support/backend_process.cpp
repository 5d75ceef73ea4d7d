/*
 * Runs the backend program against a throwaway home folder and talks to it over HTTP. The
 * constructor puts a recording script there; start() points the backend at it through environment
 * variables, then reads the address, token and port from the file the backend writes. Requests are
 * built from those three values, so start() has to succeed before one is made. get(), post(),
 * postRaw() and del() go through send(), while sendRaw() opens its own socket; both routes end in
 * decode().
 */
#include "support/backend_process.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonObject>
#include <QNetworkReply>
#include <QSignalSpy>
#include <QTcpSocket>
#include <QTest>
#include <QUrl>

#include <csignal>

BackendProcess::BackendProcess()
{
    const QString script = home_.path() + QStringLiteral("/record.sh");
    QFile file(script);
    // Called with the arguments --title, "A B" and x, the script appends "--title | A B | x" to
    // calls.txt beside itself, which is the path recordFile() gives.
    if (file.open(QIODevice::WriteOnly)) {
        // One line per call: the arguments joined by " | ".
        file.write("#!/bin/sh\nout=\"$(dirname \"$0\")/calls.txt\"\nfirst=1\nline=\"\"\n"
                   "for a in \"$@\"; do if [ $first = 1 ]; then line=\"$a\"; first=0; else line=\"$line | $a\"; fi; done\n"
                   "echo \"$line\" >> \"$out\"\n");
        file.close();
        // A newly created file has no execute bit, and without one the script could not be
        // launched as a program.
        file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    }
}

BackendProcess::~BackendProcess()
{
    // home_ is deleted after this body has run, so a backend still alive is ended first and cannot
    // go on writing into the folder.
    if (process_.state() != QProcess::NotRunning) {
        process_.kill();
        process_.waitForFinished(5000);
    }
}

void BackendProcess::writeSettings(const QJsonObject &settings) const
{
    QDir().mkpath(dataRoot());
    QFile file(dataRoot() + QStringLiteral("/settings.json"));
    if (file.open(QIODevice::WriteOnly))
        file.write(QJsonDocument(settings).toJson());
}

bool BackendProcess::start()
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("ORVY_UI_HOME"), home_.path());
    env.insert(QStringLiteral("ORVY_BACKEND_MODEL_HOST"), home_.path() + QStringLiteral("/record.sh"));
    env.insert(QStringLiteral("ORVY_BACKEND_OPENER"), home_.path() + QStringLiteral("/record.sh"));
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.insert(QStringLiteral("LANG"), QStringLiteral("C.UTF-8"));
    env.insert(QStringLiteral("LC_ALL"), QStringLiteral("C.UTF-8"));
    process_.setProcessEnvironment(env);
    process_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    const QString bin = qEnvironmentVariable("ORVY_BIN_DIR") + QStringLiteral("/orvy-backend");
    process_.start(bin, {});
    if (!process_.waitForStarted(10000))
        return false;
    const QString endpoint = dataRoot() + QStringLiteral("/ui-backend.json");
    // The event loop keeps running during the wait. A backend that exits early ends it too; if it
    // left no file, the open below fails and start() returns false.
    if (!QTest::qWaitFor([&] { return QFile::exists(endpoint) || process_.state() == QProcess::NotRunning; }, 20000))
        return false;
    QFile file(endpoint);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    // Text that is not a JSON object gives an empty object here, so both strings come out empty
    // and the last line returns false.
    const QJsonObject o = QJsonDocument::fromJson(file.readAll()).object();
    baseUrl_ = o.value(QStringLiteral("url")).toString();
    token_ = o.value(QStringLiteral("token")).toString().toLatin1();
    port_ = quint16(o.value(QStringLiteral("port")).toInt());
    return !baseUrl_.isEmpty() && !token_.isEmpty();
}

// SIGTERM lets the backend run its own shutdown, unlike the SIGKILL sent by the destructor, which
// a process cannot handle.
int BackendProcess::terminate()
{
    ::kill(pid_t(process_.processId()), SIGTERM);
    process_.waitForFinished(20000);
    return process_.exitCode();
}

QStringList BackendProcess::recordedCalls() const
{
    QFile file(recordFile());
    if (!file.open(QIODevice::ReadOnly))
        return {};
    // Skipping empty parts drops the piece after the final newline, so two recorded lines give two
    // entries, not three.
    return QString::fromUtf8(file.readAll()).split(u'\n', Qt::SkipEmptyParts);
}

HttpResult BackendProcess::get(const QString &path)
{
    return send("GET", path, {}, {});
}

HttpResult BackendProcess::post(const QString &path, const QJsonValue &body)
{
    // Only objects and arrays are encoded; undefined, null and plain values send an empty body,
    // still labelled as JSON.
    QByteArray bytes;
    if (body.isObject())
        bytes = QJsonDocument(body.toObject()).toJson(QJsonDocument::Compact);
    else if (body.isArray())
        bytes = QJsonDocument(body.toArray()).toJson(QJsonDocument::Compact);
    return send("POST", path, bytes, {{"Content-Type", "application/json"}});
}

HttpResult BackendProcess::postRaw(const QString &path, const QByteArray &body)
{
    return send("POST", path, body, {{"Content-Type", "application/json"}});
}

HttpResult BackendProcess::del(const QString &path)
{
    return send("DELETE", path, {}, {});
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
    // An empty or unparsable body is no failure here: status and body are kept, and json stays at
    // its default.
    if (error.error == QJsonParseError::NoError)
        result.json = document.isArray() ? QJsonValue(document.array()) : QJsonValue(document.object());
    return result;
}
} // namespace

HttpResult BackendProcess::send(const QByteArray &method, const QString &path, const QByteArray &body,
                                const QList<QPair<QByteArray, QByteArray>> &headers, bool withToken)
{
    QNetworkRequest request(QUrl(baseUrl_ + path));
    if (withToken)
        request.setRawHeader("X-ORVY-UI-Token", token_);
    for (const auto &[name, value] : headers)
        request.setRawHeader(name, value);
    QNetworkReply *reply = network_.sendCustomRequest(request, method, body);
    QSignalSpy finished(reply, &QNetworkReply::finished);
    // A reply that finished before the spy was attached would never signal again, and wait() would
    // then sit out its full two minutes.
    if (!reply->isFinished())
        finished.wait(120000);
    HttpResult result = decode(reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), reply->readAll(),
                               reply->header(QNetworkRequest::ContentTypeHeader).toByteArray());
    // Without an HTTP status line the attribute is invalid and converts to 0, so 0 means that no
    // HTTP answer came, whereas a 404 counts as a normal result.
    if (result.status == 0)
        result.transportError = reply->errorString();
    reply->deleteLater();
    return result;
}

HttpResult BackendProcess::sendRaw(const QByteArray &request)
{
    QTcpSocket socket;
    socket.connectToHost(QHostAddress::LocalHost, port_);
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
                    if (line.toLower().startsWith("content-length:"))
                        length = line.mid(15).trimmed().toLongLong();
                }
            }
        }
        // With headerEnd 40 and length 5 the reply is complete at 49 bytes: 40 of headers, 4 for
        // the blank line, 5 of body.
        if (headerEnd >= 0 && length >= 0 && data.size() >= headerEnd + 4 + length)
            break;
        // Fails on a timeout and also when the peer closes, which is how a reply without
        // Content-Length ends the loop.
        if (!socket.waitForReadyRead(20000))
            break;
        data += socket.readAll();
    }
    const QList<QByteArray> statusLine = data.left(data.indexOf("\r\n")).split(' ');
    const int status = statusLine.size() > 1 ? statusLine.at(1).toInt() : 0;
    // A length still at -1 makes mid() return everything after the headers; a known length cuts
    // off any bytes beyond the body.
    return decode(status, headerEnd >= 0 ? data.mid(headerEnd + 4, length) : QByteArray(), {});
}
