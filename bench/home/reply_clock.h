#pragma once

#include <QByteArray>
#include <QElapsedTimer>
#include <QHash>
#include <QObject>
#include <QTcpServer>

class QTcpSocket;

namespace orvy {

// A loopback relay between the launcher and the backend that notes when the
// last byte of the answer to one request (by its request line) went through.
// The launcher's own client hides when a reply arrives; the relay sees it on
// the wire, without touching the product.
class ReplyClock : public QObject
{
    Q_OBJECT
public:
    ReplyClock(quint16 backendPort, QByteArray requestLinePrefix, const QElapsedTimer *clock);

    bool listen();
    QString baseUrl() const;
    // Nanoseconds on the shared clock at the last byte of the watched answer;
    // -1 until one went through.
    qint64 lastReplyByteNs() const { return m_lastReplyByteNs; }

private:
    struct Pair
    {
        QTcpSocket *backend = nullptr;
        bool watched = false;
    };

    void accept();

    quint16 m_backendPort;
    QByteArray m_prefix;
    const QElapsedTimer *m_clock;
    // Before the server, so it outlives the sockets the server takes down.
    QHash<QTcpSocket *, Pair> m_pairs;
    QTcpServer m_server;
    qint64 m_lastReplyByteNs = -1;
};

} // namespace orvy
