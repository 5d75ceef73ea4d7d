#include "pull_client.h"

#include <QByteArray>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <openssl/evp.h>

#include <arpa/inet.h>
#include <cerrno>
#include <cstring>
#include <functional>
#include <memory>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

namespace orvy {

namespace {

// Size of a connection's receive buffer and the most one recv() returns; 40 clients in one process
// hold 40 x 256 KiB = 10 MiB of them.
constexpr size_t kBuffer = 256 * 1024;

// Owns the socket. It opens in the constructor or stays closed, so isOpen() must be checked before
// get(). After a failed get() the stream may stand in the middle of a response, and the object
// must not be used for another request.
class Connection
{
public:
    explicit Connection(const PullPlan &plan)
        : m_port(plan.port)
    {
        m_socket = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        if (m_socket < 0)
            return;
        sockaddr_in from {};
        from.sin_family = AF_INET;
        from.sin_addr.s_addr = htonl(plan.sourceAddress);
        sockaddr_in to {};
        to.sin_family = AF_INET;
        to.sin_port = htons(plan.port);
        to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        // Binding before connecting fixes the source address; the port in `from` stays 0, so the
        // kernel picks one.
        if (::bind(m_socket, reinterpret_cast<sockaddr *>(&from), sizeof from) != 0
            || ::connect(m_socket, reinterpret_cast<sockaddr *>(&to), sizeof to) != 0) {
            // errno is read before close(), which may overwrite it.
            m_error = QString::fromLocal8Bit(std::strerror(errno));
            ::close(m_socket);
            m_socket = -1;
        }
    }
    ~Connection()
    {
        if (m_socket >= 0)
            ::close(m_socket);
    }
    bool isOpen() const { return m_socket >= 0; }
    const QString &error() const { return m_error; }

    // GET `path`; the body goes to `sink` as it arrives. False with error() set
    // on anything but a 200 with a Content-Length.
    bool get(const QByteArray &path, const std::function<void(const char *, size_t)> &sink,
             std::uint64_t *bodyBytes)
    {
        // HTTP/1.1 connections persist by default, so no Connection header is needed to keep this
        // one for the next file.
        const QByteArray request = "GET " + path
            + " HTTP/1.1\r\nHost: 127.0.0.1:" + QByteArray::number(m_port) + "\r\n\r\n";
        // MSG_NOSIGNAL makes writing to a connection the server has closed an error here; a
        // SIGPIPE would end the whole process with all its clients.
        if (::send(m_socket, request.constData(), size_t(request.size()), MSG_NOSIGNAL)
            != request.size())
            return fail(QStringLiteral("cannot send"));
        // The head, then whatever of the body came with it.
        qsizetype headEnd = -1;
        while ((headEnd = m_pending.indexOf("\r\n\r\n")) < 0) {
            if (!readMore())
                return fail(QStringLiteral("the connection closed before the head"));
        }
        const QByteArray head = m_pending.left(headEnd);
        m_pending.remove(0, headEnd + 4);
        if (!head.startsWith("HTTP/1.1 200"))
            return fail(QStringLiteral("%1 answered %2")
                            .arg(QString::fromLatin1(path), QString::fromLatin1(head.left(12))));
        // -1 stands for a missing header, so that a length of 0 remains valid: an empty body skips
        // the sink and the loop below and succeeds.
        std::int64_t length = -1;
        for (const QByteArray &line : head.split('\n')) {
            // Splitting at '\n' leaves a '\r' on the line, which trimmed() drops along with the
            // space after the colon; 15 is the length of "content-length:".
            if (line.toLower().startsWith("content-length:"))
                length = line.mid(15).trimmed().toLongLong();
        }
        if (length < 0)
            return fail(QStringLiteral("%1 has no Content-Length").arg(QString::fromLatin1(path)));
        std::uint64_t left = std::uint64_t(length);
        // With a Content-Length of 1000 and 300 bytes already in m_pending, the sink gets those
        // 300 and the loop below receives the other 700.
        const size_t first = size_t(std::min<std::uint64_t>(left, std::uint64_t(m_pending.size())));
        if (first > 0) {
            sink(m_pending.constData(), first);
            m_pending.remove(0, qsizetype(first));
            left -= first;
        }
        while (left > 0) {
            // Asking for no more than `left` keeps recv() from taking bytes beyond this body. The
            // data goes from m_buffer straight to the sink, without passing through m_pending.
            const ssize_t n = ::recv(m_socket, m_buffer.get(),
                                     size_t(std::min<std::uint64_t>(left, kBuffer)), 0);
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0)
                return fail(QStringLiteral("%1 ended early").arg(QString::fromLatin1(path)));
            sink(m_buffer.get(), size_t(n));
            left -= std::uint64_t(n);
        }
        *bodyBytes = std::uint64_t(length);
        return true;
    }

private:
    bool readMore()
    {
        const ssize_t n = ::recv(m_socket, m_buffer.get(), kBuffer, 0);
        if (n <= 0)
            return false;
        m_pending.append(m_buffer.get(), n);
        return true;
    }
    bool fail(const QString &why)
    {
        m_error = why;
        return false;
    }

    std::uint16_t m_port;
    int m_socket = -1;
    QString m_error;
    // Bytes received but not yet consumed: filled by readMore() while the head is incomplete, then
    // emptied of the head and of the body's first part.
    QByteArray m_pending;
    std::unique_ptr<char[]> m_buffer { new char[kBuffer] };
};

// True means only that the body arrived. Text that is not a JSON object leaves `out` empty, which
// pullModel() catches as a missing model or an empty file list.
bool getJson(Connection &connection, const QByteArray &path, QJsonObject *out)
{
    QByteArray body;
    std::uint64_t size = 0;
    if (!connection.get(
            path, [&body](const char *data, size_t n) { body.append(data, qsizetype(n)); }, &size))
        return false;
    *out = QJsonDocument::fromJson(body).object();
    return true;
}

} // namespace

PullResult pullModel(const PullPlan &plan)
{
    PullResult result;
    Connection connection(plan);
    if (!connection.isOpen()) {
        result.error = QStringLiteral("cannot connect: ") + connection.error();
        return result;
    }
    QJsonObject index;
    if (!getJson(connection, "/index.json", &index)) {
        result.error = connection.error();
        return result;
    }
    if (!index.value(QStringLiteral("models")).toArray().contains(plan.modelId)) {
        result.error = QStringLiteral("index.json does not list %1").arg(plan.modelId);
        return result;
    }
    const QByteArray id = plan.modelId.toUtf8();
    QJsonObject manifest;
    if (!getJson(connection, "/model/" + id + "/" + id + ".json", &manifest)) {
        result.error = connection.error();
        return result;
    }
    const QJsonArray files = manifest.value(QStringLiteral("files")).toArray();
    if (files.isEmpty()) {
        result.error = QStringLiteral("the manifest lists no files");
        return result;
    }
    std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> hash(EVP_MD_CTX_new(),
                                                                 &EVP_MD_CTX_free);
    for (const QJsonValue &value : files) {
        const QJsonObject file = value.toObject();
        const QByteArray path = file.value(QStringLiteral("path")).toString().toUtf8();
        // One context serves every file; this call resets it, so no digest includes bytes of the
        // file before.
        EVP_DigestInit_ex(hash.get(), EVP_sha256(), nullptr);
        std::uint64_t size = 0;
        const bool received = connection.get(
            "/model/" + id + "/" + QByteArray(path).replace(' ', "%20"),
            [&](const char *data, size_t n) {
                if (plan.verify)
                    EVP_DigestUpdate(hash.get(), data, n);
            },
            &size);
        if (!received) {
            result.error = connection.error();
            return result;
        }
        result.fileBytes += size;
        // get() has already received every byte announced, so this compares the server's
        // Content-Length with the manifest.
        if (size != std::uint64_t(file.value(QStringLiteral("size")).toDouble())) {
            result.error = QStringLiteral("%1: size differs").arg(QString::fromUtf8(path));
            return result;
        }
        if (plan.verify) {
            unsigned char digest[EVP_MAX_MD_SIZE];
            unsigned int length = 0;
            EVP_DigestFinal_ex(hash.get(), digest, &length);
            const QByteArray hex
                = QByteArray(reinterpret_cast<const char *>(digest), int(length)).toHex();
            // toHex() writes lowercase digits, so the manifest's digest has to be lowercase too.
            if (hex != file.value(QStringLiteral("sha256")).toString().toLatin1()) {
                result.error = QStringLiteral("%1: sha256 differs").arg(QString::fromUtf8(path));
                return result;
            }
            ++result.filesVerified;
        }
    }
    result.ok = true;
    return result;
}

} // namespace orvy
