/*
 * Passes bytes between each local client and a backend socket of its own, stamping the shared
 * clock when a piece of the watched answer goes through. accept() wires each pair, and the map
 * remembers whether the client's current exchange is watched. Every watched piece overwrites the
 * stamp, so the last one stands.
 */
#include "reply_clock.h"

#include <QHostAddress>
#include <QTcpSocket>

namespace orvy {

ReplyClock::ReplyClock(quint16 backendPort, QByteArray requestLinePrefix,
                       const QElapsedTimer *clock)
    : m_backendPort(backendPort)
    , m_prefix(std::move(requestLinePrefix))
    , m_clock(clock)
{
    connect(&m_server, &QTcpServer::newConnection, this, &ReplyClock::accept);
}

bool ReplyClock::listen()
{
    // No port is given, so the system picks a free one; baseUrl() is of use only after this
    // succeeds.
    return m_server.listen(QHostAddress::LocalHost);
}

QString ReplyClock::baseUrl() const
{
    return QStringLiteral("http://127.0.0.1:%1").arg(m_server.serverPort());
}

void ReplyClock::accept()
{
    while (QTcpSocket *client = m_server.nextPendingConnection()) {
        // As a child of the client socket, it is deleted along with it.
        auto *backend = new QTcpSocket(client);
        m_pairs.insert(client, Pair { backend, false });
        backend->connectToHost(QHostAddress::LocalHost, m_backendPort);
        connect(client, &QTcpSocket::readyRead, this, [this, client] {
            const QByteArray bytes = client->readAll();
            Pair &pair = m_pairs[client];
            // HTTP/1.1 without pipelining: a new request line starts a new exchange.
            if (bytes.startsWith("GET ") || bytes.startsWith("POST ")
                || bytes.startsWith("DELETE "))
                pair.watched = bytes.startsWith(m_prefix);
            pair.backend->write(bytes);
        });
        connect(backend, &QTcpSocket::readyRead, this, [this, client, backend] {
            client->write(backend->readAll());
            // value() yields an unwatched default Pair if the client has already been removed.
            if (m_pairs.value(client).watched)
                m_lastReplyByteNs = m_clock->nsecsElapsed();
        });
        connect(client, &QTcpSocket::disconnected, this, [this, client] {
            m_pairs.remove(client);
            client->deleteLater();
        });
        connect(backend, &QTcpSocket::disconnected, client, &QTcpSocket::disconnectFromHost);
    }
}

} // namespace orvy
