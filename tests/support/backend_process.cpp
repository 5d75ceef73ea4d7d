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

BackendProcess::BackendProcess()
{
    const QString script = home_.path() + QStringLiteral("/record.sh");
    QFile file(script);
    if (file.open(QIODevice::WriteOnly)) {
        // One line per call: the arguments joined by " | ".
        file.write("#!/bin/sh\nout=\"$(dirname \"$0\")/calls.txt\"\nfirst=1\nline=\"\"\n"
                   "for a in \"$@\"; do if [ $first = 1 ]; then line=\"$a\"; first=0; else "
                   "line=\"$line | $a\"; fi; done\n"
                   "echo \"$line\" >> \"$out\"\n");
        file.close();
        file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner
                            | QFileDevice::ExeOwner);
    }
    // Both channels are kept so a test can look through everything printed.
    process_.setProcessChannelMode(QProcess::MergedChannels);
}

BackendProcess::~BackendProcess()
{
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

bool BackendProcess::start(const QProcessEnvironment &extra)
{
    if (!home_.isValid())
        return false;
    baseUrl_.clear();
    token_.clear();
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("ORVY_UI_HOME"), home_.path());
    env.insert(QStringLiteral("ORVY_BACKEND_MODEL_HOST"),
               home_.path() + QStringLiteral("/record.sh"));
    env.insert(QStringLiteral("ORVY_BACKEND_OPENER"), home_.path() + QStringLiteral("/record.sh"));
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.insert(QStringLiteral("LANG"), QStringLiteral("C.UTF-8"));
    env.insert(QStringLiteral("LC_ALL"), QStringLiteral("C.UTF-8"));
    env.insert(extra);
    process_.setProcessEnvironment(env);
    if (childSetup_)
        process_.setChildProcessModifier(childSetup_);
    const QString bin = qEnvironmentVariable("ORVY_BIN_DIR") + QStringLiteral("/orvy-backend");
    process_.start(bin, {});
    if (!process_.waitForStarted(30000))
        return false;
    // Ready once it has announced where it listens; the file is read until it
    // is whole, as the program may still be writing it.
    // The wait ends early when the program quits; the endpoint decides success.
    const bool settled = QTest::qWaitFor(
        [this] { return readEndpoint() || process_.state() == QProcess::NotRunning; }, 30000);
    return settled && !baseUrl_.isEmpty() && !token_.isEmpty();
}

bool BackendProcess::readEndpoint()
{
    QFile file(endpointFile());
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const QJsonObject o = QJsonDocument::fromJson(file.readAll()).object();
    baseUrl_ = o.value(QStringLiteral("url")).toString();
    token_ = o.value(QStringLiteral("token")).toString().toLatin1();
    port_ = quint16(o.value(QStringLiteral("port")).toInt());
    return !baseUrl_.isEmpty() && !token_.isEmpty();
}

void BackendProcess::collectOutput()
{
    // A new start clears what the process object holds, so it is kept here.
    output_ += process_.readAll();
}

int BackendProcess::terminate()
{
    if (process_.state() != QProcess::NotRunning) {
        process_.terminate();
        if (!process_.waitForFinished(20000)) {
            process_.kill();
            process_.waitForFinished(10000);
            collectOutput();
            return -1;
        }
    }
    collectOutput();
    return process_.exitStatus() == QProcess::NormalExit ? process_.exitCode() : -1;
}

void BackendProcess::killHard()
{
    process_.kill();
    process_.waitForFinished(10000);
    collectOutput();
    QFile::remove(endpointFile());
    baseUrl_.clear();
    token_.clear();
    port_ = 0;
}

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
    if (error.error == QJsonParseError::NoError)
        result.json
            = document.isArray() ? QJsonValue(document.array()) : QJsonValue(document.object());
    return result;
}
} // namespace

QCoro::Task<HttpResult> BackendProcess::request(QByteArray method, QString path, QByteArray body,
                                                OrvyTest::HeaderList headers, bool withToken)
{
    QNetworkRequest request(QUrl(baseUrl_ + path));
    if (withToken)
        request.setRawHeader("X-ORVY-UI-Token", token_);
    for (const auto &[name, value] : headers)
        request.setRawHeader(name, value);
    QNetworkReply *reply = network_.sendCustomRequest(request, method, body);
    co_await qCoro(reply).waitForFinished();
    HttpResult result
        = decode(reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(),
                 reply->readAll(), reply->header(QNetworkRequest::ContentTypeHeader).toByteArray());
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
        if (headerEnd >= 0 && length >= 0 && data.size() >= headerEnd + 4 + length)
            break;
        if (!socket.waitForReadyRead(20000))
            break;
        data += socket.readAll();
    }
    const QList<QByteArray> statusLine = data.left(data.indexOf("\r\n")).split(' ');
    const int status = statusLine.size() > 1 ? statusLine.at(1).toInt() : 0;
    return decode(status, headerEnd >= 0 ? data.mid(headerEnd + 4, length) : QByteArray(), {});
}
