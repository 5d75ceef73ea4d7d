#pragma once

#include "support/scripted_http_server.h" // HeaderList

#include <QByteArray>
#include <QJsonValue>
#include <QNetworkAccessManager>
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <functional>

#include <qcoro/qcorotask.h>

class QJsonObject;

namespace orvy {

// One reply of the backend as the test sees it. The fixture stays outside the
// OrvyTest namespace because the download bench uses it too.
struct HttpResult
{
    int status = 0;
    QByteArray body;
    QJsonValue json; // the decoded body, undefined when it is not JSON
    QByteArray contentType;
    QString transportError;
};

// The real orvy-backend started on a temporary home, with the model host and the
// opener replaced by a script that records its arguments. The home outlives
// every stop, so the same object can start the program again on what the last
// run left behind.
class BackendProcess
{
public:
    BackendProcess();
    ~BackendProcess();

    BackendProcess(const BackendProcess &) = delete;
    BackendProcess &operator=(const BackendProcess &) = delete;

    // Starts the program, with `extra` laid over the environment it always gets;
    // returns false when it did not come up and announce where it listens.
    bool start(const QProcessEnvironment &extra = {});
    // SIGTERM and wait, as a user closing it would; returns the exit code, or -1
    // when the program did not end by itself.
    int terminate();
    // Ends the program at once, as a power cut would: nothing of it runs to clean
    // up, and the announcement it leaves behind is taken away so that the next
    // start waits for a fresh one.
    void killHard();

    QString home() const { return m_home.path(); }
    // The running program's process id (0 when it is not running), for the
    // benchmarks that watch its memory.
    qint64 processId() const { return m_process.processId(); }
    QString dataRoot() const { return m_home.path() + QStringLiteral("/.ORVY"); }
    QString recordFile() const { return m_home.path() + QStringLiteral("/calls.txt"); }
    QStringList recordedCalls() const;
    QString baseUrl() const { return m_baseUrl; }
    quint16 port() const { return m_port; }
    // Runs in the child between fork and exec at the next starts (for example
    // to give it the open-file limit of a stock desktop session).
    void setChildSetup(std::function<void()> setup) { m_childSetup = std::move(setup); }
    QByteArray token() const { return m_token; }
    // Everything the program printed, on either channel, up to its last stop.
    QByteArray output() const { return m_output; }
    // The same while it runs: everything printed so far (the programs it
    // starts print there too), for the benchmarks that watch it.
    QByteArray outputSoFar();

    // From the next start on, the program may grow no file past `bytes` (0: no
    // limit), and a write beyond it fails instead of killing the program: the
    // way a full disk looks from inside.
    void setFileSizeLimit(qint64 bytes) { m_fileSizeLimit = bytes; }

    // Writes .ORVY/settings.json before the start (sources, update repository).
    void writeSettings(const QJsonObject &settings) const;

    // Starts a request; several may be in flight at once. Every other call below
    // goes through this one.
    QCoro::Task<HttpResult> request(QByteArray method, QString path, QByteArray body = {},
                                    OrvyTest::HeaderList headers = {}, bool withToken = true);
    // The same, waited for.
    HttpResult send(const QByteArray &method, const QString &path, const QByteArray &body,
                    const OrvyTest::HeaderList &headers, bool withToken = true);
    HttpResult get(const QString &path);
    HttpResult post(const QString &path, const QJsonValue &body = QJsonValue::Undefined);
    HttpResult postRaw(const QString &path, const QByteArray &body);
    HttpResult del(const QString &path);
    // Writes the request bytes as they are onto a socket (for Host headers and
    // paths that a URL class would tidy up).
    HttpResult sendRaw(const QByteArray &request);

private:
    QString endpointFile() const { return dataRoot() + QStringLiteral("/ui-backend.json"); }
    bool readEndpoint();
    void collectOutput();

    QTemporaryDir m_home;
    QProcess m_process;
    QNetworkAccessManager m_network;
    QString m_baseUrl;
    QByteArray m_token;
    quint16 m_port = 0;
    QByteArray m_output;
    qint64 m_fileSizeLimit = 0;
    std::function<void()> m_childSetup;
};

} // namespace orvy
