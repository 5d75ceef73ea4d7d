#include "http/share_front.h"

#include "share/share_tree.h"

#include <QHostAddress>

#include <microhttpd.h>

#include <arpa/inet.h>
#include <cerrno>
#include <cstring>
#include <netinet/in.h>
#include <unistd.h>

namespace orvy::backend {

namespace {

// The path is handed over as sent, escapes included: ShareTree judges every
// spelling of ".." and of a slash itself.
size_t keepEscapes(void *, MHD_Connection *, char *text)
{
    return std::strlen(text);
}

QString clientOf(MHD_Connection *connection)
{
    const MHD_ConnectionInfo *info
        = MHD_get_connection_info(connection, MHD_CONNECTION_INFO_CLIENT_ADDRESS);
    if (!info || !info->client_addr)
        return {};
    QHostAddress address(info->client_addr);
    // An IPv4 client of the dual-stack socket is one client however it is seen.
    bool mapped = false;
    const quint32 v4 = address.toIPv4Address(&mapped);
    if (mapped)
        address = QHostAddress(v4);
    return address.toString();
}

MHD_Result queue(MHD_Connection *connection, const ShareTree::Reply &reply)
{
    MHD_Response *response = nullptr;
    if (reply.descriptor >= 0) {
        // The server sends the file as the socket takes it and closes it after.
        response = MHD_create_response_from_fd64(uint64_t(reply.size), reply.descriptor);
        if (!response)
            ::close(reply.descriptor);
    } else {
        response = MHD_create_response_from_buffer(size_t(reply.body.size()),
                                                   const_cast<char *>(reply.body.constData()),
                                                   MHD_RESPMEM_MUST_COPY);
    }
    if (!response)
        return MHD_NO;
    MHD_add_response_header(response, MHD_HTTP_HEADER_CONTENT_TYPE, reply.contentType.constData());
    // A manifest and index change when a model is re-installed; a proxy between
    // the rooms must ask again rather than keep an old one.
    MHD_add_response_header(response, MHD_HTTP_HEADER_CACHE_CONTROL, "no-cache");
    if (reply.status == MHD_HTTP_METHOD_NOT_ALLOWED)
        MHD_add_response_header(response, MHD_HTTP_HEADER_ALLOW, "GET, HEAD");
    const MHD_Result queued = MHD_queue_response(connection, unsigned(reply.status), response);
    MHD_destroy_response(response);
    return queued;
}

} // namespace

struct ShareFront::Callbacks
{
    static MHD_Result access(void *cls, MHD_Connection *connection, const char *url,
                             const char *method, const char *, const char *, size_t *uploadSize,
                             void **context)
    {
        auto *front = static_cast<ShareFront *>(cls);
        const bool isGet = std::strcmp(method, MHD_HTTP_METHOD_GET) == 0;
        const bool isHead = std::strcmp(method, MHD_HTTP_METHOD_HEAD) == 0;
        if (!*context) {
            // First call, with the headers only: a request that is refused is
            // answered now, before any body it carries is read.
            *context = front;
            if (isGet || isHead)
                return MHD_YES;
            ShareTree::Reply refused;
            refused.status = MHD_HTTP_METHOD_NOT_ALLOWED;
            refused.contentType = "application/json";
            refused.body = R"({"message":"This model source is read-only: GET and HEAD only"})";
            return queue(connection, refused);
        }
        if (*uploadSize != 0) {
            *uploadSize = 0; // a GET with a body: the body is dropped
            return MHD_YES;
        }
        if (!isGet && !isHead)
            return MHD_YES; // refused already
        return queue(connection,
                     front->m_tree.answer(QByteArray(url), clientOf(connection), isHead));
    }
};

ShareFront::Options ShareFront::Options::fromEnvironment()
{
    Options options;
    options.bindAddress = qEnvironmentVariable("ORVY_SHARE_BIND_ADDRESS");
    return options;
}

ShareFront::ShareFront(ShareTree &tree)
    : m_tree(tree)
{
}

ShareFront::~ShareFront()
{
    stop();
}

quint16 ShareFront::listen(quint16 port, const Options &options, QString *error)
{
    if (m_daemon) {
        *error = QStringLiteral("already listening");
        return 0;
    }
    sockaddr_in v4 {};
    sockaddr_in6 v6 {};
    const sockaddr *bindTo = nullptr;
    unsigned flags = MHD_USE_INTERNAL_POLLING_THREAD | MHD_USE_EPOLL;
    if (!options.bindAddress.isEmpty()) {
        const QHostAddress address(options.bindAddress);
        if (address.protocol() == QAbstractSocket::IPv4Protocol) {
            v4.sin_family = AF_INET;
            v4.sin_port = htons(port);
            v4.sin_addr.s_addr = htonl(address.toIPv4Address());
            bindTo = reinterpret_cast<const sockaddr *>(&v4);
        } else if (address.protocol() == QAbstractSocket::IPv6Protocol) {
            v6.sin6_family = AF_INET6;
            v6.sin6_port = htons(port);
            const Q_IPV6ADDR bytes = address.toIPv6Address();
            std::memcpy(&v6.sin6_addr, &bytes, sizeof bytes);
            bindTo = reinterpret_cast<const sockaddr *>(&v6);
            flags |= MHD_USE_IPv6;
        } else {
            *error = QStringLiteral("%1 is not an IP address").arg(options.bindAddress);
            return 0;
        }
    }
    // Every interface: one IPv6 socket that takes IPv4 too, or IPv4 alone on a
    // machine without IPv6.
    const unsigned attempts[] = { bindTo ? flags : flags | MHD_USE_DUAL_STACK, flags };
    for (const unsigned attempt : attempts) {
        errno = 0;
        // One option and its value per line.
        // clang-format off
        m_daemon = MHD_start_daemon(
            attempt, port, nullptr, nullptr, &Callbacks::access, this,
            MHD_OPTION_SOCK_ADDR, bindTo,
            MHD_OPTION_THREAD_POOL_SIZE, options.threads,
            MHD_OPTION_CONNECTION_LIMIT, options.connectionLimit,
            MHD_OPTION_PER_IP_CONNECTION_LIMIT, options.perClientLimit,
            MHD_OPTION_CONNECTION_TIMEOUT, unsigned(options.idleTimeout.count()),
            MHD_OPTION_UNESCAPE_CALLBACK, &keepEscapes, nullptr,
            MHD_OPTION_END);
        // clang-format on
        if (m_daemon || bindTo)
            break;
    }
    if (!m_daemon) {
        *error = errno != 0 ? QString::fromLocal8Bit(std::strerror(errno))
                            : QStringLiteral("the server could not start");
        return 0;
    }
    const MHD_DaemonInfo *bound = MHD_get_daemon_info(m_daemon, MHD_DAEMON_INFO_BIND_PORT);
    if (!bound || bound->port == 0) {
        stop();
        *error = QStringLiteral("the port the server bound is unknown");
        return 0;
    }
    return bound->port;
}

void ShareFront::stop()
{
    if (!m_daemon)
        return;
    MHD_stop_daemon(m_daemon);
    m_daemon = nullptr;
}

} // namespace orvy::backend
