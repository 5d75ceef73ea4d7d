#pragma once

#include <QByteArray>
#include <QHash>
#include <QJsonValue>
#include <QList>
#include <QObject>
#include <QPair>
#include <QString>

#include <chrono>
#include <functional>

class QTcpServer;
class QTcpSocket;

namespace orvy {

namespace OrvyTest {

using HeaderList = QList<QPair<QByteArray, QByteArray>>;

// One request as it arrived.
struct ScriptedRequest
{
    QByteArray method;
    QByteArray path; // as on the wire, without the query
    QByteArray query; // as on the wire after "?", empty when there was none
    bool hasQuery = false;
    HeaderList headers; // in the order received, names as sent
    QByteArray body;
    int connection = 0; // 1 for the first connection accepted, 2 for the next...

    // The first header of that name (case-insensitive), or an empty array.
    QByteArray header(const QByteArray &name) const;
    bool hasHeader(const QByteArray &name) const;
};

// What to answer. The body is sent as given, byte for byte, so invalid UTF-8,
// JSON of the wrong type or an empty body are all possible.
struct ScriptedReply
{
    enum class Ending {
        Complete, // the whole reply is written
        StallMidBody, // headers and the first bytesBeforeStall body bytes, then silence
        ResetConnection, // no reply: the connection is reset
    };

    int status = 200;
    HeaderList headers; // Content-Length is added unless given here
    QByteArray body;
    std::chrono::milliseconds delay { 0 }; // wait before writing anything
    Ending ending = Ending::Complete;
    qsizetype bytesBeforeStall = 0;

    // A JSON body (Content-Type application/json).
    static ScriptedReply json(const QJsonValue &value, int status = 200);
    // A body of raw bytes, no Content-Type.
    static ScriptedReply raw(const QByteArray &body, int status = 200);
};

// An HTTP/1.1 server on 127.0.0.1 that answers from a script, for tests of
// anything that talks to the backend. It answers each method and path (query
// ignored) with the reply set by on(); anything unscripted gets 404 with
// {"message": "no script for <method> <path>"}. Connections are kept alive
// between requests unless the client asks to close, and any number may be
// open at once. Every request is recorded.
class ScriptedHttpServer : public QObject
{
    Q_OBJECT
public:
    using Handler = std::function<ScriptedReply(const ScriptedRequest &)>;

    explicit ScriptedHttpServer(QObject *parent = nullptr);
    ~ScriptedHttpServer() override;

    // Listens on 127.0.0.1 at a free port.
    bool listen();
    quint16 port() const;
    QString baseUrl() const; // "http://127.0.0.1:<port>"
    // Stops listening and drops every open connection.
    void close();

    // The fixed reply for this method and path (replaces any earlier script).
    void on(const QByteArray &method, const QByteArray &path, const ScriptedReply &reply);
    // A reply computed for each request.
    void on(const QByteArray &method, const QByteArray &path, Handler handler);

    const QList<ScriptedRequest> &requests() const { return m_requests; }
    void clearRequests() { m_requests.clear(); }
    int connectionCount() const { return m_connectionsAccepted; }

Q_SIGNALS:
    void requestReceived(const OrvyTest::ScriptedRequest &request);

private:
    struct Connection
    {
        int number = 0;
        QByteArray buffer;
        bool busy = false; // a reply is being delayed or has stalled
    };

    void acceptConnections();
    void processBuffer(QTcpSocket *socket);
    void answer(QTcpSocket *socket, const ScriptedRequest &request);
    void writeReply(QTcpSocket *socket, const ScriptedReply &reply, bool closeAfter);

    QTcpServer *m_server = nullptr;
    QHash<QByteArray, Handler> m_scripts;
    QHash<QTcpSocket *, Connection> m_connections;
    QList<ScriptedRequest> m_requests;
    int m_connectionsAccepted = 0;
};

} // namespace OrvyTest

} // namespace orvy
