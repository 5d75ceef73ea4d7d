#include "courseware_server/courseware_server.h"

#include "courseware_server/courseware_assets.h"
#include "courseware_server/courseware_paths.h"
#include "courseware_server/courseware_range.h"

#include <QDir>
#include <QFile>

#include <microhttpd.h>

#include <algorithm>
#include <arpa/inet.h>
#include <cerrno>
#include <climits>
#include <cstring>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

namespace orvy {

namespace {

// Marks a request whose headers have arrived; its address is all that matters.
char requestSeen;

// libmicrohttpd would decode percent-escapes itself and let malformed ones
// through unchanged; we decode the path ourselves so such a request can be
// refused with 400.
size_t keepEscapes(void *, MHD_Connection *, char *text)
{
    return std::strlen(text);
}

MHD_Response *textResponse(const QByteArray &text)
{
    MHD_Response *response = MHD_create_response_from_buffer(
        size_t(text.size()), const_cast<char *>(text.constData()), MHD_RESPMEM_MUST_COPY);
    if (response)
        MHD_add_response_header(response, MHD_HTTP_HEADER_CONTENT_TYPE,
                                "text/plain; charset=utf-8");
    return response;
}

MHD_Response *emptyResponse()
{
    return MHD_create_response_from_buffer(0, nullptr, MHD_RESPMEM_PERSISTENT);
}

// Where an open descriptor really points, every link resolved.
QByteArray realPathOf(int fd, const QByteArray &fallbackPath)
{
#ifdef __linux__
    char target[PATH_MAX];
    const QByteArray link = "/proc/self/fd/" + QByteArray::number(fd);
    const ssize_t n = ::readlink(link.constData(), target, sizeof target);
    if (n > 0 && size_t(n) < sizeof target)
        return QByteArray(target, n);
#else
    Q_UNUSED(fd);
#endif
    char resolved[PATH_MAX];
    return ::realpath(fallbackPath.constData(), resolved) ? QByteArray(resolved) : QByteArray();
}

// Descriptors kept back from the connection limit for the rest of the program.
constexpr rlim_t kReservedDescriptors = 256;
// Room between our connection limit and the server's own one, for the polling
// threads that may each admit one connection at the same moment.
constexpr unsigned kLimitMargin = 16;

// Debian's default soft limit on open files is 1024. Past it accept() fails and
// the server stops accepting until a connection times out, so a page (or
// anything else on the machine) holding ~1,000 sockets would stall the course
// for the length of the timeout. The soft limit may be raised up to the hard
// one; it is raised only as far as the connection limit needs, and the limit
// stays below it, so one connection too many is refused at once.
unsigned connectionLimitFor(unsigned wanted)
{
    rlimit limit {};
    if (::getrlimit(RLIMIT_NOFILE, &limit) != 0)
        return std::min(wanted, 1024u - unsigned(kReservedDescriptors + kLimitMargin));
    const rlim_t reserved = kReservedDescriptors + kLimitMargin;
    const rlim_t needed = rlim_t(wanted) + reserved;
    if (limit.rlim_cur != RLIM_INFINITY && limit.rlim_cur < needed) {
        rlimit raised = limit;
        raised.rlim_cur
            = limit.rlim_max == RLIM_INFINITY ? needed : std::min(needed, limit.rlim_max);
        if (::setrlimit(RLIMIT_NOFILE, &raised) == 0)
            limit = raised;
    }
    if (limit.rlim_cur == RLIM_INFINITY)
        return wanted;
    const rlim_t room = limit.rlim_cur > reserved + 16 ? limit.rlim_cur - reserved : 16;
    return unsigned(std::min<rlim_t>(wanted, room));
}

} // namespace

struct CoursewareServer::Callbacks
{
    static MHD_Result access(void *cls, MHD_Connection *connection, const char *url, const char *,
                             const char *, const char *, size_t *uploadDataSize,
                             void **requestContext)
    {
        auto *self = static_cast<CoursewareServer *>(cls);
        if (!*requestContext) {
            // Headers are in; answer once any body has been read and dropped,
            // so the connection stays usable for the next request.
            *requestContext = &requestSeen;
            self->requestBegan();
            return MHD_YES;
        }
        if (*uploadDataSize != 0) {
            *uploadDataSize = 0;
            return MHD_YES;
        }
        return self->handleRequest(connection, QByteArray(url)) ? MHD_YES : MHD_NO;
    }

    // At its own limit the server stops accepting, and new connections wait
    // in the queue until an old one times out; counting here lets it accept
    // and close one too many at once instead.
    static MHD_Result admit(void *cls, const sockaddr *, socklen_t)
    {
        const auto *self = static_cast<const CoursewareServer *>(cls);
        return self->m_openConnections.load() < self->m_connectionLimit ? MHD_YES : MHD_NO;
    }

    static void counted(void *cls, MHD_Connection *, void **, MHD_ConnectionNotificationCode change)
    {
        auto *self = static_cast<CoursewareServer *>(cls);
        if (change == MHD_CONNECTION_NOTIFY_STARTED)
            ++self->m_openConnections;
        else
            --self->m_openConnections;
    }

    static void completed(void *cls, MHD_Connection *, void **requestContext,
                          MHD_RequestTerminationCode)
    {
        if (*requestContext)
            static_cast<CoursewareServer *>(cls)->requestEnded();
        *requestContext = nullptr;
    }
};

CoursewareServer::CoursewareServer(QString rootDir)
    : m_rootDir(std::move(rootDir))
{
}

CoursewareServer::~CoursewareServer()
{
    stop();
}

void CoursewareServer::listen(const Options &options)
{
    if (m_daemon)
        return;
    m_options = options;
    m_connectionLimit = connectionLimitFor(options.connectionLimit);
    m_servedRoot = QFile::encodeName(m_rootDir.isEmpty() ? QStringLiteral(".") : m_rootDir);
    char resolved[PATH_MAX];
    if (!::realpath(m_servedRoot.constData(), resolved))
        throw CoursewareError("the courseware folder " + m_servedRoot.toStdString()
                              + " cannot be opened");
    m_realRoot = resolved;

    sockaddr_in address {};
    address.sin_family = AF_INET;
    address.sin_port = 0;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);

    // The polling mode is named rather than left to the library: select, its
    // last resort, cannot watch a descriptor past 1024.
    const unsigned polling
        = MHD_is_feature_supported(MHD_FEATURE_EPOLL) == MHD_YES ? MHD_USE_EPOLL : MHD_USE_POLL;
    // clang-format off
    m_daemon = MHD_start_daemon(
        MHD_USE_INTERNAL_POLLING_THREAD | polling | MHD_USE_ITC, 0, &Callbacks::admit, this, &Callbacks::access, this,
        MHD_OPTION_SOCK_ADDR, reinterpret_cast<const sockaddr *>(&address),
        MHD_OPTION_CONNECTION_TIMEOUT, unsigned(options.connectionTimeout.count()),
        // Above ours, so that the server never reaches it and stops accepting.
        MHD_OPTION_CONNECTION_LIMIT, m_connectionLimit + kLimitMargin,
        MHD_OPTION_NOTIFY_CONNECTION, &Callbacks::counted, this,
        MHD_OPTION_THREAD_POOL_SIZE, std::max(1u, options.threads),
        MHD_OPTION_NOTIFY_COMPLETED, &Callbacks::completed, this,
        MHD_OPTION_UNESCAPE_CALLBACK, &keepEscapes, nullptr,
        MHD_OPTION_END);
    // clang-format on
    if (!m_daemon)
        throw CoursewareError("cannot start the courseware server on 127.0.0.1");
    const MHD_DaemonInfo *info = MHD_get_daemon_info(m_daemon, MHD_DAEMON_INFO_BIND_PORT);
    m_port = info ? info->port : 0;
    if (m_port == 0) {
        MHD_stop_daemon(m_daemon);
        m_daemon = nullptr;
        throw CoursewareError("the courseware server was given no port");
    }
}

void CoursewareServer::stop()
{
    if (!m_daemon)
        return;
    // Closing the listening socket first refuses new connections while the
    // answers under way run to their end.
    const MHD_socket listening = MHD_quiesce_daemon(m_daemon);
    if (listening != MHD_INVALID_SOCKET)
        ::close(listening);
    {
        std::unique_lock lock(m_mutex);
        m_drained.wait_for(lock, m_options.drainLimit, [this] { return m_inFlight == 0; });
    }
    MHD_stop_daemon(m_daemon);
    m_daemon = nullptr;
}

void CoursewareServer::requestBegan()
{
    std::lock_guard lock(m_mutex);
    ++m_inFlight;
}

void CoursewareServer::requestEnded()
{
    std::lock_guard lock(m_mutex);
    if (--m_inFlight == 0)
        m_drained.notify_all();
}

bool CoursewareServer::respond(MHD_Connection *connection, const QString &relativePath,
                               unsigned status, MHD_Response *response)
{
    if (!response)
        return false;
    const bool queued = MHD_queue_response(connection, status, response) == MHD_YES;
    MHD_destroy_response(response);
    if (m_observer)
        m_observer(relativePath, int(status));
    return queued;
}

CoursewareServer::Opened CoursewareServer::openInside(const QString &normalizedPath, int *fd,
                                                      qint64 *length) const
{
    const QByteArray path = m_servedRoot + '/' + QFile::encodeName(normalizedPath);
    // O_NOFOLLOW: a link as the last piece is not a file of the site.
    // O_NONBLOCK: opening a FIFO for reading would otherwise wait for a
    // writer, and with it the server's only thread; it is refused below.
    const int opened = ::open(path.constData(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
    if (opened < 0) {
        switch (errno) {
        case ENOENT:
        case ENOTDIR:
        case ELOOP:
        case ENAMETOOLONG:
            return Opened::NotFound;
        default:
            return Opened::Failed;
        }
    }
    struct stat status
    {
    };
    if (::fstat(opened, &status) != 0) {
        ::close(opened);
        return Opened::Failed;
    }
    // Only regular files are served: not a folder, a FIFO or a device. And a
    // link among the folders on the way may not lead out of the copy.
    const QByteArray real = realPathOf(opened, path);
    if (!S_ISREG(status.st_mode) || !real.startsWith(m_realRoot + '/')) {
        ::close(opened);
        return Opened::NotFound;
    }
    // Reading a regular file never waits anyway; the body goes out from it
    // as an ordinary descriptor.
    const int flags = ::fcntl(opened, F_GETFL);
    if (flags < 0 || ::fcntl(opened, F_SETFL, flags & ~O_NONBLOCK) != 0) {
        ::close(opened);
        return Opened::Failed;
    }
    *fd = opened;
    *length = status.st_size;
    return Opened::File;
}

bool CoursewareServer::handleRequest(MHD_Connection *connection, const QByteArray &rawPath)
{
    const std::optional<QString> decoded = CoursewarePaths::decodePath(rawPath);
    if (!decoded) {
        const QString raw = QString::fromLatin1(rawPath);
        return respond(connection, raw, MHD_HTTP_BAD_REQUEST,
                       textResponse("400 malformed path " + rawPath));
    }
    const QString relative = CoursewarePaths::relativePath(*decoded);
    const QString normalized = CoursewarePaths::normalize(relative);

    int fd = -1;
    qint64 length = 0;
    switch (openInside(normalized, &fd, &length)) {
    case Opened::NotFound:
        return respond(connection, relative, MHD_HTTP_NOT_FOUND,
                       textResponse("404 " + relative.toUtf8()));
    case Opened::Failed:
        return respond(connection, relative, MHD_HTTP_INTERNAL_SERVER_ERROR, emptyResponse());
    case Opened::File:
        break;
    }

    const char *range
        = MHD_lookup_connection_value(connection, MHD_HEADER_KIND, MHD_HTTP_HEADER_RANGE);
    const CoursewareRange answer
        = CoursewareRange::fromHeader(range ? QByteArray(range) : QByteArray(), length);

    unsigned code = MHD_HTTP_OK;
    MHD_Response *response = nullptr;
    QByteArray contentRange;
    switch (answer.kind) {
    case CoursewareRange::Kind::Whole:
        // The response owns the descriptor from here on and closes it.
        response = length == 0 ? emptyResponse()
                               : MHD_create_response_from_fd_at_offset64(uint64_t(length), fd, 0);
        if (length == 0 || !response)
            ::close(fd);
        break;
    case CoursewareRange::Kind::Partial:
        code = MHD_HTTP_PARTIAL_CONTENT;
        response = MHD_create_response_from_fd_at_offset64(uint64_t(answer.length()), fd,
                                                           uint64_t(answer.first));
        if (!response)
            ::close(fd);
        contentRange = "bytes " + QByteArray::number(answer.first) + '-'
            + QByteArray::number(answer.last) + '/' + QByteArray::number(length);
        break;
    case CoursewareRange::Kind::Unsatisfiable:
        ::close(fd);
        code = MHD_HTTP_RANGE_NOT_SATISFIABLE;
        response = emptyResponse();
        contentRange = "bytes */" + QByteArray::number(length);
        break;
    }
    if (!response)
        return respond(connection, relative, MHD_HTTP_INTERNAL_SERVER_ERROR, emptyResponse());

    // Type and Accept-Ranges go on every answer about an existing file, the
    // 416 included, so a client learns it may ask for ranges.
    MHD_add_response_header(response, MHD_HTTP_HEADER_CONTENT_TYPE,
                            CoursewarePaths::mimeOf(relative).constData());
    MHD_add_response_header(response, MHD_HTTP_HEADER_ACCEPT_RANGES, "bytes");
    if (!contentRange.isEmpty())
        MHD_add_response_header(response, MHD_HTTP_HEADER_CONTENT_RANGE, contentRange.constData());
    return respond(connection, relative, code, response);
}

} // namespace orvy
