#include "support/wire_connection.h"

#include <arpa/inet.h>
#include <cerrno>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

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
    m_fd = fd;
}

WireConnection::~WireConnection()
{
    if (m_fd >= 0)
        ::close(m_fd);
}

bool WireConnection::send(const QByteArray &bytes)
{
    qsizetype sent = 0;
    while (m_fd >= 0 && sent < bytes.size()) {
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
        const ssize_t n
            = ::send(m_fd, slice.constData(), size_t(std::min<qint64>(slice.size(), total - sent)),
                     MSG_NOSIGNAL);
        if (n <= 0)
            break;
        sent += n;
    }
    return sent;
}

bool WireConnection::fill(std::chrono::milliseconds limit)
{
    if (m_fd < 0 || m_closed)
        return false;
    pollfd waiting { m_fd, POLLIN, 0 };
    if (::poll(&waiting, 1, int(limit.count())) <= 0)
        return false;
    char buffer[64 * 1024];
    const ssize_t n = ::recv(m_fd, buffer, sizeof buffer, 0);
    if (n <= 0) {
        m_closed = true;
        return false;
    }
    m_pending.append(buffer, n);
    return true;
}

std::optional<WireConnection::Reply> WireConnection::readHead()
{
    qsizetype end;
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
    while (m_pending.size() < count) {
        if (!fill(m_timeout))
            return std::nullopt;
    }
    QByteArray bytes = m_pending.left(count);
    m_pending.remove(0, count);
    return bytes;
}

std::optional<WireConnection::Reply> WireConnection::readReply()
{
    std::optional<Reply> reply = readHead();
    if (!reply)
        return std::nullopt;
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
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (!m_closed) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0 || (!fill(left) && !m_closed))
            return std::nullopt;
    }
    return std::exchange(m_pending, {});
}

} // namespace orvy
