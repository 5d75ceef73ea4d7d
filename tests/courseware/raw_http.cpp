/*
 * Speaks just enough HTTP/1.1 over one blocking socket to send hand-built requests and take the
 * replies apart. fill() moves bytes from the socket into m_pending, where readHead() cuts off a
 * head and exchange() a body; what is left over stays for the next reply. drainBody() belongs
 * after readHead(): it empties m_pending first, then reads the socket directly.
 */
#include "raw_http.h"

#include <QHostAddress>

namespace orvy {

RawHttp::RawHttp(quint16 port, int timeoutMs)
    : m_timeoutMs(timeoutMs)
{
    m_socket.setReadBufferSize(1 << 20);
    m_socket.connectToHost(QHostAddress::LocalHost, port);
    // A failed connection is not reported here; exchange() finds it through isConnected() and
    // returns nullopt.
    m_socket.waitForConnected(m_timeoutMs);
}

bool RawHttp::fill()
{
    // waitForReadyRead() waits for new data, so bytes already buffered are checked first;
    // otherwise it could time out beside them.
    if (m_socket.bytesAvailable() == 0 && !m_socket.waitForReadyRead(m_timeoutMs))
        return false;
    m_pending += m_socket.readAll();
    return true;
}

std::optional<RawReply> RawHttp::request(const QByteArray &method, const QByteArray &target,
                                         const QList<QByteArray> &headerLines)
{
    QByteArray raw = method + ' ' + target + " HTTP/1.1\r\nHost: 127.0.0.1\r\n";
    for (const QByteArray &line : headerLines)
        raw += line + "\r\n";
    raw += "\r\n";
    return exchange(raw);
}

std::optional<RawReply> RawHttp::exchange(const QByteArray &raw)
{
    if (!isConnected())
        return std::nullopt;
    m_socket.write(raw);
    if (!m_socket.waitForBytesWritten(m_timeoutMs))
        return std::nullopt;
    std::optional<RawReply> reply = readHead();
    if (!reply)
        return std::nullopt;
    // Without the header this is 0 and the body stays empty.
    const qint64 length = reply->header("content-length").toLongLong();
    while (m_pending.size() < length) {
        if (!fill())
            return std::nullopt;
    }
    reply->body = m_pending.left(length);
    m_pending.remove(0, length);
    return reply;
}

std::optional<RawReply> RawHttp::readHead()
{
    qsizetype end;
    while ((end = m_pending.indexOf("\r\n\r\n")) < 0) {
        if (!fill())
            return std::nullopt;
    }
    const QList<QByteArray> lines = m_pending.left(end).split('\n');
    m_pending.remove(0, end + 4);
    RawReply reply;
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

qint64 RawHttp::drainBody(qint64 bodyLength)
{
    // Part of the body may have arrived along with the head.
    qint64 dropped = std::min<qint64>(m_pending.size(), bodyLength);
    m_pending.remove(0, dropped);
    char slice[64 * 1024];
    while (dropped < bodyLength) {
        if (m_socket.bytesAvailable() == 0 && !m_socket.waitForReadyRead(m_timeoutMs))
            break;
        // The bound leaves bytes of a following reply in the socket.
        const qint64 n = m_socket.read(slice, std::min<qint64>(sizeof slice, bodyLength - dropped));
        if (n <= 0)
            break;
        dropped += n;
    }
    return dropped;
}

} // namespace orvy
