#pragma once

#include <QByteArray>
#include <QHash>
#include <QTcpSocket>

#include <optional>

namespace orvy {

// A deliberately small HTTP/1.1 client over one socket, for requests that a
// full client would tidy up before sending (dot segments, bad escapes, odd
// ranges). Blocking: the server under test runs on its own threads.
struct RawReply
{
    int status = 0;
    QHash<QByteArray, QByteArray> headers; // names in lower case
    QByteArray body;
    QByteArray header(const QByteArray &name) const { return headers.value(name.toLower()); }
};

class RawHttp
{
public:
    explicit RawHttp(quint16 port, int timeoutMs = 10000);
    bool isConnected() const { return m_socket.state() == QAbstractSocket::ConnectedState; }
    QTcpSocket &socket() { return m_socket; }

    // Sends one request with the given extra header lines and reads the reply.
    std::optional<RawReply> request(const QByteArray &method, const QByteArray &target,
                                    const QList<QByteArray> &headerLines = {});
    // Sends `raw` as it is and reads one reply.
    std::optional<RawReply> exchange(const QByteArray &raw);
    // Reads the head of a reply, then drops `bodyLength` bytes as they come in
    // small slices; returns the bytes dropped. For bodies too large to keep.
    qint64 drainBody(qint64 bodyLength);
    std::optional<RawReply> readHead();

private:
    bool fill();
    QTcpSocket m_socket;
    QByteArray m_pending;
    int m_timeoutMs;
};

} // namespace orvy
