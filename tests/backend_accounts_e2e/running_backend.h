#pragma once

#include <QByteArray>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <qcoro/qcoronetworkreply.h>
#include <qcoro/qcorotask.h>

#include <memory>

struct HttpAnswer
{
    int status = 0;
    QJsonObject body;

    QString message() const { return body.value(QStringLiteral("message")).toString(); }
    QJsonObject user() const { return body.value(QStringLiteral("user")).toObject(); }
};

// The real backend program on a home folder of its own, with its accounts
// clock shifted by the number of seconds in a file the test writes.
class RunningBackend
{
public:
    bool start()
    {
        if (!home_.isValid())
            return false;
        setClockOffsetSeconds(offsetSeconds_); // a restart keeps the moved clock
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("ORVY_UI_HOME"), home_.path());
        environment.insert(QStringLiteral("ORVY_BACKEND_CLOCK_OFFSET_FILE"), offsetFile());
        process_.setProcessEnvironment(environment);
        process_.setProcessChannelMode(QProcess::MergedChannels);
        process_.start(qEnvironmentVariable("ORVY_BIN_DIR") + QStringLiteral("/orvy-backend"),
                       QStringList());
        if (!process_.waitForStarted(30000))
            return false;
        // Ready once it has announced where it listens.
        return QTest::qWaitFor([this] { return readEndpoint(); }, 30000);
    }

    ~RunningBackend() { stop(); }

    // Ends the program; its home folder stays until this object goes.
    void stop()
    {
        if (process_.state() != QProcess::NotRunning) {
            process_.terminate();
            if (!process_.waitForFinished(10000)) {
                process_.kill();
                process_.waitForFinished(10000);
            }
        }
        output_ += process_.readAll();
    }

    // Everything the program printed, on either channel, up to its last stop.
    QByteArray output() const { return output_; }

    // Ends the program at once, as a power cut would; the home folder stays for a restart.
    void killHard()
    {
        process_.kill();
        process_.waitForFinished(10000);
        output_ += process_.readAll();
        QFile::remove(home_.filePath(QStringLiteral(".ORVY/ui-backend.json")));
        url_.clear();
        token_.clear();
    }

    QString homePath() const { return home_.path(); }

    void setClockOffsetSeconds(qint64 seconds)
    {
        offsetSeconds_ = seconds;
        QFile file(offsetFile());
        if (file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            file.write(QByteArray::number(seconds));
    }
    void advanceClockSeconds(qint64 seconds) { setClockOffsetSeconds(offsetSeconds_ + seconds); }
    void advanceClockDays(int days) { advanceClockSeconds(qint64(days) * 86400); }

    // Starts a request; several may be in flight at once.
    QCoro::Task<HttpAnswer> send(QByteArray method, QString path, QJsonObject body = {},
                                 QByteArray userToken = {})
    {
        QNetworkRequest request(QUrl(url_ + path));
        request.setRawHeader("X-ORVY-UI-Token", token_);
        if (!userToken.isEmpty())
            request.setRawHeader("X-User-Token", userToken);
        QNetworkReply *reply = nullptr;
        if (method == "POST") {
            request.setHeader(QNetworkRequest::ContentTypeHeader,
                              QByteArrayLiteral("application/json"));
            reply = network_.post(request, QJsonDocument(body).toJson(QJsonDocument::Compact));
        } else {
            reply = network_.get(request);
        }
        co_await qCoro(reply).waitForFinished();
        HttpAnswer answer;
        answer.status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        answer.body = QJsonDocument::fromJson(reply->readAll()).object();
        reply->deleteLater();
        co_return answer;
    }

    HttpAnswer call(const QByteArray &method, const QString &path, const QJsonObject &body = {},
                    const QByteArray &userToken = {})
    {
        return QCoro::waitFor(send(method, path, body, userToken));
    }

private:
    QString offsetFile() const { return home_.filePath(QStringLiteral("clock-offset")); }

    bool readEndpoint()
    {
        QFile file(home_.filePath(QStringLiteral(".ORVY/ui-backend.json")));
        if (!file.open(QIODevice::ReadOnly))
            return false;
        const QJsonObject endpoint = QJsonDocument::fromJson(file.readAll()).object();
        url_ = endpoint.value(QStringLiteral("url")).toString();
        token_ = endpoint.value(QStringLiteral("token")).toString().toUtf8();
        return !url_.isEmpty() && !token_.isEmpty();
    }

    QTemporaryDir home_;
    QProcess process_;
    QNetworkAccessManager network_;
    QString url_;
    QByteArray token_;
    qint64 offsetSeconds_ = 0;
    QByteArray output_;
};
