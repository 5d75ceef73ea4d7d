#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>

#include <chrono>
#include <optional>

namespace orvy {

// One TCP connection to 127.0.0.1 on a plain blocking socket, for what a full
// HTTP client would not do: send headers and hold the body back, send a
// request it would tidy up first (dot segments, bad escapes, odd ranges), open
// a thousand connections, count what the other side lets through. Every wait
// is bounded, so a server that misbehaves fails the test instead of hanging it.
// The server under test runs in another process or on threads of its own.
class WireConnection
{
public:
    struct Reply
    {
        int status = 0;
        QHash<QByteArray, QByteArray> headers; // names in lower case
        QByteArray body;
        QByteArray header(const QByteArray &name) const { return headers.value(name.toLower()); }
    };

    explicit WireConnection(quint16 port,
                            std::chrono::milliseconds timeout = std::chrono::seconds(10));
    ~WireConnection();
    WireConnection(const WireConnection &) = delete;
    WireConnection &operator=(const WireConnection &) = delete;

    // Connected, and the other side has not closed as far as can be seen now.
    bool isConnected() const;
    bool send(const QByteArray &bytes);
    // Sends one request with the given extra header lines and reads the reply.
    std::optional<Reply> request(const QByteArray &method, const QByteArray &target,
                                 const QList<QByteArray> &headerLines = {});
    // Sends `raw` as it is and reads one reply.
    std::optional<Reply> exchange(const QByteArray &raw);
    // Sends `total` bytes in slices until the other side stops taking them;
    // returns how many went out.
    qint64 push(qint64 total);
    // Reads one reply (body by its Content-Length); nothing when none came in time.
    std::optional<Reply> readReply();
    // Reads the status line and headers only; the body stays on the wire.
    std::optional<Reply> readHead();
    // The next `count` bytes; nothing when they did not all come in time.
    std::optional<QByteArray> readBytes(qint64 count);
    // Drops the next `count` bytes as they come, in slices, for a body too
    // large to keep; returns how many were dropped before the wire went quiet.
    qint64 drainBody(qint64 count);
    // Waits up to `limit` for the other side to close; true when it did.
    bool waitForClose(std::chrono::milliseconds limit);
    // Everything that still arrives until the other side closes; nothing when
    // it did not close within `limit`.
    std::optional<QByteArray> restUntilClose(std::chrono::milliseconds limit);
    // Leaves at once, whatever is still on its way in either direction.
    void abort();

private:
    // Up to `most` bytes into `into` within `limit`; 0 when none came.
    qint64 receive(char *into, qint64 most, std::chrono::milliseconds limit);
    bool fill(std::chrono::milliseconds limit);

    int m_fd = -1;
    std::chrono::milliseconds m_timeout;
    QByteArray m_pending;
    bool m_closed = false;
};

} // namespace orvy
