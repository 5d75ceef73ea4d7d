/*
 * Serves files from a folder over local HTTP, one request per connection, with faults that can be
 * set per path. onConnection() collects bytes until the request headers are complete and hands
 * them to serve(), which logs the request, picks the file and range, and writes the reply headers.
 * The body then goes out either by timer in small pieces or through a pump driven by the socket's
 * own progress. The fault tables are read when a request is served, so they must be filled before
 * the client asks.
 */
#include "support/file_http_server.h"

#include <QFile>
#include <QFileInfo>
#include <QPointer>
#include <QTcpSocket>
#include <QTimer>
#include <QUrl>

#include <memory>

namespace orvy {

FileHttpServer::FileHttpServer(QString root, QObject *parent)
    : QObject(parent)
    , m_root(std::move(root))
{
    connect(&m_server, &QTcpServer::newConnection, this, &FileHttpServer::onConnection);
}

bool FileHttpServer::start()
{
    // Port 0 lets the system pick a free port, so baseUrl() is only useful once this has
    // succeeded.
    return m_server.listen(QHostAddress::LocalHost, 0);
}

void FileHttpServer::stop()
{
    // Closing the server only ends listening; accepted sockets live on and have to be aborted one
    // by one.
    m_server.close();
    for (QTcpSocket *socket : findChildren<QTcpSocket *>())
        socket->abort();
}

QString FileHttpServer::baseUrl() const
{
    return QStringLiteral("http://127.0.0.1:%1").arg(m_server.serverPort());
}

void FileHttpServer::cutOffOnce(const QString &path, qint64 bytes)
{
    m_cutOff.insert(path, bytes);
}

void FileHttpServer::stallAfter(const QString &path, qint64 bytes)
{
    m_stall.insert(path, bytes);
}

void FileHttpServer::onConnection()
{
    while (QTcpSocket *socket = m_server.nextPendingConnection()) {
        // Makes the socket a child of this object, which is how stop() finds it.
        socket->setParent(this);
        ++m_open;
        connect(socket, &QTcpSocket::disconnected, this, [this, socket] {
            --m_open;
            socket->deleteLater();
        });
        auto buffer = std::make_shared<QByteArray>();
        connect(socket, &QTcpSocket::readyRead, this, [this, socket, buffer] {
            *buffer += socket->readAll();
            const qsizetype end = buffer->indexOf("\r\n\r\n");
            if (end < 0)
                return;
            const QByteArray head = buffer->left(end);
            buffer->clear();
            // Further input is ignored from here on, so a second request on the same connection
            // cannot start a second reply.
            disconnect(socket, &QTcpSocket::readyRead, this, nullptr);
            serve(socket, head);
        });
    }
}

void FileHttpServer::serve(QTcpSocket *socket, const QByteArray &head)
{
    const QList<QByteArray> lines = head.split('\n');
    // "GET /a%20b HTTP/1.1" gives the path "/a b". A line without a second word gives an empty
    // path, which names the root folder and ends in the 404 below.
    const QList<QByteArray> requestLine = lines.value(0).trimmed().split(' ');
    const QString path = QUrl::fromPercentEncoding(requestLine.value(1));
    QByteArray range;
    for (const QByteArray &line : lines) {
        if (line.toLower().startsWith("range:"))
            range = line.mid(6).trimmed();
    }
    // Logged before the file is looked up, so requests answered with 404 or 416 show up in
    // requests() too.
    m_requests.append({ path, range });

    auto file = std::make_shared<QFile>(m_root + path);
    if (path.contains(QStringLiteral("..")) || !QFileInfo(file->fileName()).isFile()
        || !file->open(QIODevice::ReadOnly)) {
        socket->write("HTTP/1.1 404 Not Found\r\nContent-Length: 0\r\nConnection: close\r\n\r\n");
        socket->disconnectFromHost();
        return;
    }
    const qint64 size = file->size();
    qint64 from = 0;
    QByteArray status = "200 OK";
    QByteArray extra;
    if (m_ranges && range.startsWith("bytes=") && range.endsWith('-')) {
        // "bytes=100-" has 10 characters, so 3 are taken from position 6, giving 100. For a
        // 250-byte file the reply then carries "bytes 100-249/250" and a length of 150.
        from = range.mid(6, range.size() - 7).toLongLong();
        if (from >= size) {
            socket->write("HTTP/1.1 416 Range Not Satisfiable\r\nContent-Length: 0\r\nConnection: "
                          "close\r\n\r\n");
            socket->disconnectFromHost();
            return;
        }
        status = "206 Partial Content";
        extra = "Content-Range: bytes " + QByteArray::number(from) + '-'
            + QByteArray::number(size - 1) + '/' + QByteArray::number(size) + "\r\n";
    }
    file->seek(from);
    const QByteArray length = m_noLength.contains(path)
        ? QByteArray()
        : "Content-Length: " + QByteArray::number(size - from) + "\r\n";
    socket->write(
        "HTTP/1.1 " + status + "\r\n" + length + "Content-Type: application/octet-stream\r\n"
        + (m_ranges ? "Accept-Ranges: bytes\r\n" : "") + extra + "Connection: close\r\n\r\n");

    qint64 limit = size - from;
    bool closeAtLimit = false;
    if (m_cutOff.contains(path)) {
        // take() removes the entry, so the next request is whole again. The limit counts from the
        // range start: a cut of 100 on a range from 400 sends bytes 400 to 499.
        limit = qMin(limit, m_cutOff.take(path));
        closeAtLimit = true;
    } else if (m_stall.contains(path)) {
        limit = qMin(limit, m_stall.value(path));
    }
    auto sent = std::make_shared<qint64>(0);
    QPointer<QTcpSocket> guard(socket);
    // The counter is shared by all requests for this path, so transfers running side by side add
    // to the same total.
    if (!m_sent.contains(path))
        m_sent.insert(path, std::make_shared<qint64>(0));
    const std::shared_ptr<qint64> total = m_sent.value(path);
    if (m_trickle.contains(path)) {
        // One piece per tick, whatever the socket would take.
        const Trickle trickle = m_trickle.value(path);
        auto *ticks = new QTimer(socket);
        connect(ticks, &QTimer::timeout, socket,
                [guard, file, sent, limit, size, from, total, trickle] {
                    if (!guard)
                        return;
                    const QByteArray chunk = file->read(qMin(trickle.bytes, limit - *sent));
                    guard->write(chunk);
                    *sent += chunk.size();
                    *total += chunk.size();
                    // Compared with the full remaining size, not with limit, so a stalled path
                    // stops sending but keeps its connection.
                    if (*sent >= size - from)
                        guard->disconnectFromHost();
                });
        ticks->start(trickle.interval);
        return;
    }
    auto pump = [guard, file, sent, limit, closeAtLimit, size, from, total] {
        if (!guard)
            return;
        // Stops filling at 4 MiB queued, so a slow client does not pull a large file into memory;
        // bytesWritten resumes the loop.
        while (*sent < limit && guard->bytesToWrite() < 4 * 1024 * 1024) {
            const QByteArray chunk = file->read(qMin<qint64>(1024 * 1024, limit - *sent));
            if (chunk.isEmpty())
                break;
            guard->write(chunk);
            *sent += chunk.size();
            *total += chunk.size();
        }
        if (*sent >= limit && guard->bytesToWrite() == 0) {
            // A graceful close, so the client keeps every byte sent before the cut
            // (a reset could make it drop what it has not read yet).
            if (closeAtLimit)
                guard->disconnectFromHost();
            else if (*sent == size - from)
                guard->disconnectFromHost();
            // Otherwise: stalled on purpose, the connection stays open.
        }
    };
    connect(socket, &QTcpSocket::bytesWritten, socket, pump);
    pump();
}

} // namespace orvy
