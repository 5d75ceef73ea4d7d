/*
 * Exchanges raw bytes with a loopback server over a blocking socket. Sends go straight to the
 * descriptor, while reads pass through receive(), which polls first; fill() keeps what it got in
 * m_pending, including bytes beyond the part wanted. Calls therefore have to follow the order of
 * the stream: the head, then its body, then the next reply. m_fd is -1 without a connection, and
 * m_closed is set once a read meets the end or an error; either makes receive() return 0 at once.
 */
#include "support/wire_connection.h"

#include <arpa/inet.h>
#include <cerrno>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <utility>

namespace orvy {

WireConnection::WireConnection(quint16 port, std::chrono::milliseconds timeout)
    : m_timeout(timeout)
{
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return;
    // Bounds connect() and every send(): a server that stops reading cannot
    // block the test for longer than this.
    timeval bound {};
    // A timeout of 2500 ms becomes 2 seconds and 500000 microseconds.
    bound.tv_sec = long(timeout.count() / 1000);
    bound.tv_usec = long(timeout.count() % 1000) * 1000;
    ::setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &bound, sizeof bound);
    sockaddr_in address {};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::connect(fd, reinterpret_cast<sockaddr *>(&address), sizeof address) != 0) {
        ::close(fd);
        return;
    }
    // Set only once connected, so after any failure above the object exists with -1 and
    // isConnected() is false.
    m_fd = fd;
}

WireConnection::~WireConnection()
{
    if (m_fd >= 0)
        ::close(m_fd);
}

bool WireConnection::isConnected() const
{
    if (m_fd < 0 || m_closed)
        return false;
    // A close from the other side shows as a readable socket with nothing in it.
    pollfd waiting { m_fd, POLLIN, 0 };
    if (::poll(&waiting, 1, 0) <= 0)
        return true;
    char byte;
    // Peeking leaves the byte for the next real read. Unread data hides a close behind it: with 5
    // bytes waiting, this still reports a connection.
    const ssize_t n = ::recv(m_fd, &byte, 1, MSG_PEEK | MSG_DONTWAIT);
    return n > 0 || (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK));
}

void WireConnection::abort()
{
    if (m_fd < 0)
        return;
    // No lingering: the other side sees the connection reset, as when a
    // client is killed halfway through a reply.
    const linger now { 1, 0 };
    ::setsockopt(m_fd, SOL_SOCKET, SO_LINGER, &now, sizeof now);
    ::close(m_fd);
    // Keeps the destructor from closing the number again, which the system may have given to
    // another file by then.
    m_fd = -1;
}

bool WireConnection::send(const QByteArray &bytes)
{
    qsizetype sent = 0;
    while (m_fd >= 0 && sent < bytes.size()) {
        // The kernel may take only part of the bytes, hence the loop. MSG_NOSIGNAL turns a
        // vanished peer into an error return instead of a SIGPIPE that would end the process.
        const ssize_t n
            = ::send(m_fd, bytes.constData() + sent, size_t(bytes.size() - sent), MSG_NOSIGNAL);
        if (n <= 0)
            return false;
        sent += n;
    }
    return m_fd >= 0;
}

qint64 WireConnection::push(qint64 total)
{
    const QByteArray slice(64 * 1024, 'x');
    qint64 sent = 0;
    while (m_fd >= 0 && sent < total) {
        // A total of 100000 goes out as at most 65536 bytes, then the rest. The count is what the
        // kernel accepted, which can be more than the peer has read.
        const ssize_t n
            = ::send(m_fd, slice.constData(), size_t(std::min<qint64>(slice.size(), total - sent)),
                     MSG_NOSIGNAL);
        if (n <= 0)
            break;
        sent += n;
    }
    return sent;
}

std::optional<WireConnection::Reply> WireConnection::request(const QByteArray &method,
                                                             const QByteArray &target,
                                                             const QList<QByteArray> &headerLines)
{
    // Header lines come without their line ending, and no Content-Length is added for the caller.
    QByteArray raw = method + ' ' + target + " HTTP/1.1\r\nHost: 127.0.0.1\r\n";
    for (const QByteArray &line : headerLines)
        raw += line + "\r\n";
    raw += "\r\n";
    return exchange(raw);
}

std::optional<WireConnection::Reply> WireConnection::exchange(const QByteArray &raw)
{
    if (!send(raw))
        return std::nullopt;
    return readReply();
}

qint64 WireConnection::receive(char *into, qint64 most, std::chrono::milliseconds limit)
{
    if (m_fd < 0 || m_closed)
        return 0;
    pollfd waiting { m_fd, POLLIN, 0 };
    // Running out of time also returns 0 but leaves m_closed unset, so a later read can still
    // succeed; restUntilClose() relies on that difference.
    if (::poll(&waiting, 1, int(limit.count())) <= 0)
        return 0;
    const ssize_t n = ::recv(m_fd, into, size_t(most), 0);
    if (n <= 0) {
        m_closed = true;
        return 0;
    }
    return n;
}

bool WireConnection::fill(std::chrono::milliseconds limit)
{
    char buffer[64 * 1024];
    const qint64 n = receive(buffer, sizeof buffer, limit);
    m_pending.append(buffer, n);
    return n > 0;
}

std::optional<WireConnection::Reply> WireConnection::readHead()
{
    qsizetype end;
    // Each fill() gets the full timeout again, so it limits the silence between arrivals, not the
    // whole wait.
    while ((end = m_pending.indexOf("\r\n\r\n")) < 0) {
        if (!fill(m_timeout))
            return std::nullopt;
    }
    const QList<QByteArray> lines = m_pending.left(end).split('\n');
    m_pending.remove(0, end + 4);
    Reply reply;
    const QList<QByteArray> statusLine = lines.first().trimmed().split(' ');
    if (statusLine.size() < 2)
        return std::nullopt;
    reply.status = statusLine.at(1).toInt();
    // Names are stored in lower case to match Reply::header(); when a name repeats, the last value
    // stays.
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const qsizetype colon = lines.at(i).indexOf(':');
        if (colon > 0)
            reply.headers.insert(lines.at(i).left(colon).trimmed().toLower(),
                                 lines.at(i).mid(colon + 1).trimmed());
    }
    return reply;
}

std::optional<QByteArray> WireConnection::readBytes(qint64 count)
{
    // On a timeout the bytes received so far stay in m_pending for a later call.
    while (m_pending.size() < count) {
        if (!fill(m_timeout))
            return std::nullopt;
    }
    QByteArray bytes = m_pending.left(count);
    m_pending.remove(0, count);
    return bytes;
}

qint64 WireConnection::drainBody(qint64 count)
{
    // Buffered bytes come earlier in the stream, so they are dropped first. Reads are then capped
    // at what is left of count, which keeps the next reply intact.
    qint64 dropped = std::min<qint64>(m_pending.size(), count);
    m_pending.remove(0, dropped);
    char slice[64 * 1024];
    while (dropped < count) {
        const qint64 n = receive(slice, std::min<qint64>(sizeof slice, count - dropped), m_timeout);
        if (n == 0)
            break;
        dropped += n;
    }
    return dropped;
}

std::optional<WireConnection::Reply> WireConnection::readReply()
{
    std::optional<Reply> reply = readHead();
    if (!reply)
        return std::nullopt;
    // A reply without Content-Length converts to 0 and gets an empty body.
    std::optional<QByteArray> body = readBytes(reply->header("content-length").toLongLong());
    if (!body)
        return std::nullopt;
    reply->body = *body;
    return reply;
}

bool WireConnection::waitForClose(std::chrono::milliseconds limit)
{
    // Anything still arriving is dropped; only the end of the stream counts.
    return restUntilClose(limit).has_value();
}

std::optional<QByteArray> WireConnection::restUntilClose(std::chrono::milliseconds limit)
{
    // Fixed once, so a peer that trickles bytes cannot extend the wait.
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (!m_closed) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        // A fill() that brings nothing is a failure only while the stream is open; if it met the
        // close, the loop ends and the collected bytes are returned.
        if (left.count() <= 0 || (!fill(left) && !m_closed))
            return std::nullopt;
    }
    return std::exchange(m_pending, {});
}

} // namespace orvy
