#pragma once

#include <QByteArray>
#include <QHash>

#include <chrono>
#include <optional>

namespace orvy {

// One TCP connection to 127.0.0.1 on a plain blocking socket, for what a full
// HTTP client would not do: send headers and hold the body back, open a
// thousand connections, count what the other side lets through. Every wait is
// bounded, so a server that misbehaves fails the test instead of hanging it.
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

    bool isConnected() const { return m_fd >= 0; }
    bool send(const QByteArray &bytes);
    // Sends `total` bytes in slices until the other side stops taking them;
    // returns how many went out.
    qint64 push(qint64 total);
    // Reads one reply (body by its Content-Length); nothing when none came in time.
    std::optional<Reply> readReply();
    // Reads the status line and headers only; the body stays on the wire.
    std::optional<Reply> readHead();
    // The next `count` bytes; nothing when they did not all come in time.
    std::optional<QByteArray> readBytes(qint64 count);
    // Waits up to `limit` for the other side to close; true when it did.
    bool waitForClose(std::chrono::milliseconds limit);
    // Everything that still arrives until the other side closes; nothing when
    // it did not close within `limit`.
    std::optional<QByteArray> restUntilClose(std::chrono::milliseconds limit);

private:
    bool fill(std::chrono::milliseconds limit);

    int m_fd = -1;
    std::chrono::milliseconds m_timeout;
    QByteArray m_pending;
    bool m_closed = false;
};

} // namespace orvy
