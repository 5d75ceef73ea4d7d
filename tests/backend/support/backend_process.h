#pragma once

#include <QByteArray>
#include <QJsonDocument>
#include <QJsonValue>
#include <QList>
#include <QNetworkAccessManager>
#include <QPair>
#include <QProcess>
#include <QTemporaryDir>

// One reply of the backend as the test sees it.
struct HttpResult
{
    int status = 0;
    QByteArray body;
    QJsonValue json; // the decoded body, undefined when it is not JSON
    QByteArray contentType;
    QString transportError;
};

// The real orvy-backend started on a temporary home, with the model host and the
// opener replaced by a script that records its arguments.
class BackendProcess
{
public:
    BackendProcess();
    ~BackendProcess();

    // Extra environment for the next start (e.g. nothing); returns false when the
    // program did not come up and announce itself.
    bool start();
    // SIGTERM and wait; returns the exit code.
    int terminate();

    QString home() const { return home_.path(); }
    QString dataRoot() const { return home_.path() + QStringLiteral("/.ORVY"); }
    QString recordFile() const { return home_.path() + QStringLiteral("/calls.txt"); }
    QStringList recordedCalls() const;
    QString baseUrl() const { return baseUrl_; }
    QByteArray token() const { return token_; }
    QProcess &process() { return process_; }

    // Writes .ORVY/settings.json before the start (sources, update repository).
    void writeSettings(const QJsonObject &settings) const;

    HttpResult get(const QString &path);
    HttpResult post(const QString &path, const QJsonValue &body = QJsonValue::Undefined);
    HttpResult postRaw(const QString &path, const QByteArray &body);
    HttpResult del(const QString &path);
    HttpResult send(const QByteArray &method, const QString &path, const QByteArray &body,
                    const QList<QPair<QByteArray, QByteArray>> &headers, bool withToken = true);
    // Writes the request bytes as they are onto a socket (for Host headers and
    // paths that a URL class would tidy up).
    HttpResult sendRaw(const QByteArray &request);

private:
    QTemporaryDir home_;
    QProcess process_;
    QNetworkAccessManager network_;
    QString baseUrl_;
    QByteArray token_;
    quint16 port_ = 0;
};
