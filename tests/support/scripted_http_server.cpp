/*
 * Serves scripted HTTP/1.1 replies over loopback sockets, driven by Qt signals, so the thread
 * needs a running event loop. Bytes gather in a buffer per connection; processBuffer cuts complete
 * requests off its front and records them, then answer looks up the handler and writeReply sends
 * what it returned, at once or after a delay. While a connection is marked busy no further request
 * is taken from its buffer, which keeps replies in request order. A socket's entry in
 * m_connections means it is still served, so code that runs later looks it up again first.
 */
#include "scripted_http_server.h"

#include <QHostAddress>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

#ifdef Q_OS_UNIX
#include <sys/socket.h>
#endif

namespace orvy {

namespace OrvyTest {
namespace {

// The space is an unambiguous separator because processBuffer splits the request line on spaces.
// The lookup is case-sensitive, and a script registered with a query in its path never matches,
// since the query is cut off first.
QByteArray scriptKey(const QByteArray &method, const QByteArray &path)
{
    return method + ' ' + path;
}

QByteArray reasonPhrase(int status)
{
    switch (status) {
    case 200:
        return "OK";
    case 201:
        return "Created";
    case 204:
        return "No Content";
    case 400:
        return "Bad Request";
    case 401:
        return "Unauthorized";
    case 403:
        return "Forbidden";
    case 404:
        return "Not Found";
    case 409:
        return "Conflict";
    case 500:
        return "Internal Server Error";
    case 503:
        return "Service Unavailable";
    default:
        // Codes without a phrase here still go out with their number, so a script may use any
        // status.
        return "Status";
    }
}

bool hasHeaderIn(const HeaderList &headers, const QByteArray &name)
{
    for (const auto &header : headers)
        if (header.first.compare(name, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

// A reset (RST) rather than an orderly close: the peer sees the connection
// fail instead of ending.
void resetConnection(QTcpSocket *socket)
{
#ifdef Q_OS_UNIX
    const qintptr descriptor = socket->socketDescriptor();
    if (descriptor >= 0) {
        // Lingering switched on with a time of zero makes the close discard unsent data and send
        // RST. It has to be set before abort(), which closes the descriptor.
        struct linger immediate = { 1, 0 };
        ::setsockopt(int(descriptor), SOL_SOCKET, SO_LINGER, &immediate, sizeof immediate);
    }
#endif
    socket->abort();
}

} // namespace

QByteArray ScriptedRequest::header(const QByteArray &name) const
{
    for (const auto &entry : headers)
        if (entry.first.compare(name, Qt::CaseInsensitive) == 0)
            return entry.second;
    return {};
}

bool ScriptedRequest::hasHeader(const QByteArray &name) const
{
    return hasHeaderIn(headers, name);
}

ScriptedReply ScriptedReply::json(const QJsonValue &value, int status)
{
    ScriptedReply reply;
    reply.status = status;
    reply.headers = { { "Content-Type", "application/json; charset=utf-8" } };
    if (value.isObject())
        reply.body = QJsonDocument(value.toObject()).toJson(QJsonDocument::Compact);
    else if (value.isArray())
        reply.body = QJsonDocument(value.toArray()).toJson(QJsonDocument::Compact);
    else {
        // QJsonDocument takes only an object or an array at the top, so a scalar is written inside
        // a one-element array and the brackets are cut off: true becomes [true], 6 bytes, and
        // mid(1, 4) leaves true.
        const QByteArray wrapped
            = QJsonDocument(QJsonArray { value }).toJson(QJsonDocument::Compact);
        reply.body = wrapped.mid(1, wrapped.size() - 2);
    }
    return reply;
}

ScriptedReply ScriptedReply::raw(const QByteArray &body, int status)
{
    ScriptedReply reply;
    reply.status = status;
    reply.body = body;
    return reply;
}

ScriptedHttpServer::ScriptedHttpServer(QObject *parent)
    : QObject(parent)
    , m_server(new QTcpServer(this))
{
    connect(m_server, &QTcpServer::newConnection, this, &ScriptedHttpServer::acceptConnections);
}

ScriptedHttpServer::~ScriptedHttpServer()
{
    close();
}

bool ScriptedHttpServer::listen()
{
    // Port 0 lets the system choose, so port() and baseUrl() give a usable address only after this
    // has returned true.
    return m_server->listen(QHostAddress::LocalHost, 0);
}

quint16 ScriptedHttpServer::port() const
{
    return m_server->serverPort();
}

QString ScriptedHttpServer::baseUrl() const
{
    return QStringLiteral("http://127.0.0.1:%1").arg(port());
}

void ScriptedHttpServer::close()
{
    m_server->close();
    // The table is emptied before the sockets are touched, so a delayed reply that comes due later
    // finds no entry and writes nothing. Disconnecting from this object first keeps abort() from
    // running the disconnected handler.
    const auto sockets = m_connections.keys();
    m_connections.clear();
    for (QTcpSocket *socket : sockets) {
        socket->disconnect(this);
        socket->abort();
        socket->deleteLater();
    }
}

void ScriptedHttpServer::on(const QByteArray &method, const QByteArray &path,
                            const ScriptedReply &reply)
{
    // The lambda holds its own copy of the reply, so changing the caller's object afterwards does
    // not alter the script.
    on(method, path, Handler([reply](const ScriptedRequest &) { return reply; }));
}

void ScriptedHttpServer::on(const QByteArray &method, const QByteArray &path, Handler handler)
{
    m_scripts.insert(scriptKey(method, path), std::move(handler));
}

void ScriptedHttpServer::acceptConnections()
{
    // One signal may stand for several waiting clients, hence the loop. Connection numbers keep
    // counting up, even across close().
    while (QTcpSocket *socket = m_server->nextPendingConnection()) {
        Connection connection;
        connection.number = ++m_connectionsAccepted;
        m_connections.insert(socket, connection);
        connect(socket, &QTcpSocket::readyRead, this, [this, socket] {
            // Without this check, operator[] below would create a new entry for a socket that has
            // already been given up.
            if (!m_connections.contains(socket))
                return;
            m_connections[socket].buffer += socket->readAll();
            processBuffer(socket);
        });
        connect(socket, &QTcpSocket::disconnected, this, [this, socket] {
            m_connections.remove(socket);
            socket->deleteLater();
        });
    }
}

void ScriptedHttpServer::processBuffer(QTcpSocket *socket)
{
    // Several requests may arrive in one read, so the loop goes on until the buffer holds no
    // complete one. The entry is looked up on every pass because answer() may have removed it by
    // resetting the connection.
    while (m_connections.contains(socket) && !m_connections[socket].busy) {
        Connection &connection = m_connections[socket];
        const qsizetype headerEnd = connection.buffer.indexOf("\r\n\r\n");
        if (headerEnd < 0)
            return;
        const QList<QByteArray> lines = connection.buffer.left(headerEnd).split('\n');
        ScriptedRequest request;
        request.connection = connection.number;
        // value() yields an empty array for a missing part, so a malformed request line gives an
        // empty method or path instead of an out-of-range access.
        const QList<QByteArray> requestLine = lines.value(0).trimmed().split(' ');
        request.method = requestLine.value(0);
        const QByteArray target = requestLine.value(1);
        const qsizetype question = target.indexOf('?');
        request.path = question < 0 ? target : target.left(question);
        // Tells "/items?" from "/items": the query is empty in both, but only the first has one.
        request.hasQuery = question >= 0;
        request.query = question < 0 ? QByteArray() : target.mid(question + 1);
        qsizetype contentLength = 0;
        for (qsizetype i = 1; i < lines.size(); ++i) {
            const QByteArray line = lines.at(i).trimmed();
            const qsizetype colon = line.indexOf(':');
            if (colon <= 0)
                continue;
            const QByteArray name = line.left(colon).trimmed();
            const QByteArray value = line.mid(colon + 1).trimmed();
            request.headers.append({ name, value });
            if (name.compare("Content-Length", Qt::CaseInsensitive) == 0)
                contentLength = value.toLongLong();
        }
        // With headerEnd at 80 and a Content-Length of 12, the request takes 80 + 4 + 12 = 96
        // bytes. If only 90 are there, the buffer is left as it is and the head is parsed again
        // when more arrives.
        const qsizetype total = headerEnd + 4 + contentLength;
        if (connection.buffer.size() < total)
            return; // the rest of the body is still on its way
        request.body = connection.buffer.mid(headerEnd + 4, contentLength);
        // Last use of the connection reference: the signal and the handler below may change the
        // table and leave it dangling.
        connection.buffer.remove(0, total);

        // Recorded before the signal and the handler run, so both already find this request in
        // requests().
        m_requests.append(request);
        Q_EMIT requestReceived(request);
        answer(socket, request);
    }
}

void ScriptedHttpServer::answer(QTcpSocket *socket, const ScriptedRequest &request)
{
    const auto script = m_scripts.constFind(scriptKey(request.method, request.path));
    // The handler runs now even for a delayed reply; the delay holds back only the writing.
    const ScriptedReply reply = script != m_scripts.constEnd()
        ? (*script)(request)
        : ScriptedReply::json(QJsonObject { { QStringLiteral("message"),
                                              QStringLiteral("no script for %1 %2")
                                                  .arg(QString::fromLatin1(request.method),
                                                       QString::fromLatin1(request.path)) } },
                              404);
    const bool closeAfter = request.header("Connection").compare("close", Qt::CaseInsensitive) == 0;
    if (reply.delay.count() <= 0) {
        writeReply(socket, reply, closeAfter);
        return;
    }
    m_connections[socket].busy = true;
    // With the socket as context, the lambda is not called once the socket is deleted. The lookup
    // inside covers the time between disconnection and that deletion.
    QTimer::singleShot(reply.delay, socket, [this, socket, reply, closeAfter] {
        if (!m_connections.contains(socket))
            return;
        // Cleared before writing, because a reply that stalls sets it again; the other order would
        // undo the stall.
        m_connections[socket].busy = false;
        writeReply(socket, reply, closeAfter);
        // Requests that came in during the delay have already had their readyRead, so they must be
        // picked up here.
        processBuffer(socket);
    });
}

void ScriptedHttpServer::writeReply(QTcpSocket *socket, const ScriptedReply &reply, bool closeAfter)
{
    if (reply.ending == ScriptedReply::Ending::ResetConnection) {
        // Removing the entry first ends the loop in processBuffer for this socket.
        m_connections.remove(socket);
        resetConnection(socket);
        socket->deleteLater();
        return;
    }
    QByteArray head = "HTTP/1.1 " + QByteArray::number(reply.status) + ' '
        + reasonPhrase(reply.status) + "\r\n";
    for (const auto &[name, value] : reply.headers)
        head += name + ": " + value + "\r\n";
    // A script can give its own length, even one that does not match the body.
    if (!hasHeaderIn(reply.headers, "Content-Length"))
        head += "Content-Length: " + QByteArray::number(reply.body.size()) + "\r\n";
    if (closeAfter)
        head += "Connection: close\r\n";
    head += "\r\n";

    if (reply.ending == ScriptedReply::Ending::StallMidBody) {
        // Never finish: the client must give up by itself.
        m_connections[socket].busy = true;
        // The announced length is still that of the whole body unless the script set one: with
        // 1000 bytes and bytesBeforeStall at 10, the client waits for 990 that never come.
        socket->write(head + reply.body.left(reply.bytesBeforeStall));
        socket->flush();
        return;
    }
    socket->write(head + reply.body);
    if (closeAfter)
        socket->disconnectFromHost();
}

} // namespace OrvyTest

} // namespace orvy
