#include "http/http_front.h"

#include "base/environment_seconds.h"
#include "http/front_refusals.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QPointer>
#include <QSocketNotifier>
#include <QUrl>

#include <microhttpd.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/resource.h>

#include <algorithm>
#include <cstring>
#include <optional>

namespace orvy::backend {

using namespace FrontRefusals;

namespace {

// Descriptors kept back from the connection limit for everything else the
// backend opens: the database, files being downloaded, its own outgoing
// connections, the pipes of the programs it starts.
constexpr rlim_t kReservedDescriptors = 256;
// Room between our connection limit and the server's own one.
constexpr unsigned kLimitMargin = 16;

// Debian's default soft limit on open files is 1024. Past it accept() fails, and
// the server then stops accepting altogether until a connection closes, so a
// client that holds ~1,000 idle sockets would make the backend unreachable. The
// soft limit may be raised up to the hard one by anybody; it is raised only as
// far as the connection limit needs. Returns the soft limit in force.
rlim_t raiseOpenFileLimit(rlim_t wanted)
{
    rlimit limit {};
    if (::getrlimit(RLIMIT_NOFILE, &limit) != 0)
        return 1024;
    if (limit.rlim_cur != RLIM_INFINITY && limit.rlim_cur < wanted) {
        rlimit raised = limit;
        raised.rlim_cur
            = limit.rlim_max == RLIM_INFINITY ? wanted : std::min(wanted, limit.rlim_max);
        if (::setrlimit(RLIMIT_NOFILE, &raised) == 0)
            limit = raised;
    }
    return limit.rlim_cur;
}

unsigned connectionLimitFor(unsigned wanted)
{
    const rlim_t open = raiseOpenFileLimit(rlim_t(wanted) + kLimitMargin + kReservedDescriptors);
    if (open == RLIM_INFINITY)
        return wanted;
    const rlim_t reserved = kReservedDescriptors + kLimitMargin;
    const rlim_t room = open > reserved + 16 ? open - reserved : 16;
    return unsigned(std::min<rlim_t>(wanted, room));
}

// The router splits the path into segments before decoding each, so "%2F"
// stays inside its segment: the path is kept as it was sent, escapes and all.
size_t keepEscapes(void *, MHD_Connection *, char *text)
{
    return std::strlen(text);
}

MHD_Result collectHeader(void *cls, MHD_ValueKind, const char *key, const char *value)
{
    auto *headers = static_cast<QHash<QByteArray, QByteArray> *>(cls);
    headers->insert(QByteArray(key).toLower(), QByteArray(value ? value : ""));
    return MHD_YES;
}

// Every value of one header, in the order sent; the server folds them into
// nothing, and the last one would silently win in the request's headers.
struct HeaderValues
{
    const char *name;
    QList<QByteArray> values;
};

MHD_Result collectNamed(void *cls, MHD_ValueKind, const char *key, const char *value)
{
    auto *wanted = static_cast<HeaderValues *>(cls);
    if (qstricmp(key, wanted->name) == 0)
        wanted->values.append(QByteArray(value ? value : "").trimmed());
    return MHD_YES;
}

QList<QByteArray> headerValues(MHD_Connection *connection, const char *name)
{
    HeaderValues wanted { name, {} };
    MHD_get_connection_values(connection, MHD_HEADER_KIND, &collectNamed, &wanted);
    return wanted.values;
}

// The query as it was sent ("a=1&b"), rebuilt from the arguments the server
// split out of it; their escapes are still in place.
MHD_Result collectArgument(void *cls, MHD_ValueKind, const char *key, const char *value)
{
    auto *query = static_cast<QByteArray *>(cls);
    if (!query->isEmpty())
        query->append('&');
    query->append(key);
    if (value) {
        query->append('=');
        query->append(value);
    }
    return MHD_YES;
}

// The path in the percent-encoded form the router expects: escapes and
// delimiters kept as sent, anything else outside printable ASCII escaped.
QString encodedPathOf(const QByteArray &rawPath)
{
    return QString::fromLatin1(rawPath.toPercentEncoding("/%!$&'()*+,;=:@"));
}

} // namespace

// One request, from its headers to its reply. The server holds it as the
// request's context; the route's coroutine holds it too, so a reply that comes
// after the connection is gone has somewhere harmless to land.
struct HttpFront::Exchange
{
    MHD_Connection *connection = nullptr; // null once the server is done with it
    ApiRequest request;
    QString encodedPath;
    ApiRouter::Match match;
    std::optional<Answer> answer; // the route's reply, once it has one
    bool answered = false; // a reply was handed to the server
    bool started = false; // the route has been called
    bool parked = false; // the connection is suspended while the route works
    bool abandoned = false; // the front stopped while the route worked
};

struct HttpFront::Callbacks
{
    using Slot = std::shared_ptr<Exchange>;

    static MHD_Result access(void *cls, MHD_Connection *connection, const char *url,
                             const char *method, const char *, const char *uploadData,
                             size_t *uploadDataSize, void **context)
    {
        auto *front = static_cast<HttpFront *>(cls);
        if (front->m_stopping)
            return MHD_NO;
        auto *slot = static_cast<Slot *>(*context);
        if (!slot) {
            slot = new Slot(std::make_shared<Exchange>());
            *context = slot;
            (*slot)->connection = connection;
            return front->begin(**slot, url, method) ? MHD_YES : MHD_NO;
        }
        Exchange &exchange = **slot;
        if (exchange.abandoned)
            return MHD_NO;
        if (*uploadDataSize != 0) {
            const size_t size = *uploadDataSize;
            *uploadDataSize = 0;
            return front->takeBody(exchange, uploadData, size) ? MHD_YES : MHD_NO;
        }
        return front->finish(*slot) ? MHD_YES : MHD_NO;
    }

    // The server's own limit stops it from accepting at all, which leaves new
    // connections waiting in the queue until an old one times out. Counting
    // here instead lets it accept and close one too many at once.
    static MHD_Result admit(void *cls, const sockaddr *, socklen_t)
    {
        const auto *front = static_cast<const HttpFront *>(cls);
        return front->m_openConnections < front->m_connectionLimit ? MHD_YES : MHD_NO;
    }

    static void counted(void *cls, MHD_Connection *, void **, MHD_ConnectionNotificationCode change)
    {
        auto *front = static_cast<HttpFront *>(cls);
        if (change == MHD_CONNECTION_NOTIFY_STARTED)
            ++front->m_openConnections;
        else if (front->m_openConnections > 0)
            --front->m_openConnections;
    }

    static void completed(void *, MHD_Connection *, void **context, MHD_RequestTerminationCode)
    {
        auto *slot = static_cast<Slot *>(*context);
        if (!slot)
            return;
        (*slot)->connection = nullptr;
        delete slot;
        *context = nullptr;
    }
};

HttpFront::Options HttpFront::Options::fromEnvironment()
{
    Options options;
    options.idleTimeout = secondsFromEnvironment("ORVY_BACKEND_IDLE_TIMEOUT", options.idleTimeout);
    return options;
}

HttpFront::HttpFront(const ApiRouter &router, const RequestGate &gate,
                     std::function<QString()> replyLanguage, QObject *parent)
    : QObject(parent)
    , m_router(router)
    , m_gate(gate)
    , m_replyLanguage(std::move(replyLanguage))
{
    m_wakeUp.setSingleShot(true);
    connect(&m_wakeUp, &QTimer::timeout, this, &HttpFront::run);
}

HttpFront::~HttpFront()
{
    stop();
}

quint16 HttpFront::listenOnLoopback(quint16 port, const Options &options)
{
    if (m_daemon)
        return 0;
    m_connectionLimit = connectionLimitFor(options.connectionLimit);

    sockaddr_in address {};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);

    // No polling thread of the server's own: its epoll descriptor is watched by
    // our event loop, so every callback, the gate and the routes run on this
    // thread. The alternative, a server thread handing requests across with
    // suspended connections, would put a lock between every request and the
    // Qt objects behind it. epoll (never select) copes with descriptors past
    // 1024. A route that has to wait suspends its connection; the resume wakes
    // the same descriptor.
    // One option and its value per line.
    // clang-format off
    m_daemon = MHD_start_daemon(
        MHD_USE_EPOLL | MHD_ALLOW_SUSPEND_RESUME, port, &Callbacks::admit, this, &Callbacks::access, this,
        MHD_OPTION_SOCK_ADDR, reinterpret_cast<const sockaddr *>(&address),
        MHD_OPTION_CONNECTION_TIMEOUT, unsigned(options.idleTimeout.count()),
        // Above ours, so that the server never reaches it and stops accepting.
        MHD_OPTION_CONNECTION_LIMIT, m_connectionLimit + kLimitMargin,
        MHD_OPTION_NOTIFY_CONNECTION, &Callbacks::counted, this,
        MHD_OPTION_NOTIFY_COMPLETED, &Callbacks::completed, this,
        MHD_OPTION_UNESCAPE_CALLBACK, &keepEscapes, nullptr,
        MHD_OPTION_END);
    // clang-format on
    if (!m_daemon)
        return 0;
    const MHD_DaemonInfo *bound = MHD_get_daemon_info(m_daemon, MHD_DAEMON_INFO_BIND_PORT);
    const MHD_DaemonInfo *polled = MHD_get_daemon_info(m_daemon, MHD_DAEMON_INFO_EPOLL_FD);
    if (!bound || bound->port == 0 || !polled || polled->epoll_fd < 0) {
        MHD_stop_daemon(m_daemon);
        m_daemon = nullptr;
        return 0;
    }
    m_notifier = std::make_unique<QSocketNotifier>(polled->epoll_fd, QSocketNotifier::Read);
    connect(m_notifier.get(), &QSocketNotifier::activated, this, &HttpFront::run);
    return bound->port;
}

void HttpFront::stop()
{
    if (!m_daemon)
        return;
    m_stopping = true;
    m_notifier.reset();
    m_wakeUp.stop();
    // The server must get every suspended connection back before it stops;
    // their routes' replies are dropped when they come.
    for (Exchange *exchange : m_parked) {
        exchange->abandoned = true;
        exchange->parked = false;
        MHD_resume_connection(exchange->connection);
    }
    m_parked.clear();
    MHD_run(m_daemon);
    MHD_stop_daemon(m_daemon);
    m_daemon = nullptr;
    m_stopping = false;
}

void HttpFront::run()
{
    if (!m_daemon)
        return;
    MHD_run(m_daemon);
    // The server says when it has to run again even if no socket stirs: to close
    // idle connections, or at once when it left work ready to be done.
    MHD_UNSIGNED_LONG_LONG waitMs = 0;
    if (MHD_get_timeout(m_daemon, &waitMs) == MHD_YES)
        m_wakeUp.start(int(std::min<MHD_UNSIGNED_LONG_LONG>(waitMs, 3600 * 1000)));
    else
        m_wakeUp.stop();
}

void HttpFront::runSoon()
{
    // Never from inside the server's own run: the timer brings us back to the
    // event loop first.
    m_wakeUp.start(0);
}

bool HttpFront::begin(Exchange &exchange, const char *url, const char *method)
{
    const QByteArray rawPath(url);
    ApiRequest &request = exchange.request;
    request.method = QByteArray(method);
    request.path = QUrl::fromPercentEncoding(rawPath);
    MHD_get_connection_values(exchange.connection, MHD_HEADER_KIND, &collectHeader,
                              &request.headers);
    QByteArray query;
    MHD_get_connection_values(exchange.connection, MHD_GET_ARGUMENT_KIND, &collectArgument, &query);
    request.query = QUrlQuery(QString::fromUtf8(query));
    request.language = m_replyLanguage();
    exchange.encodedPath = encodedPathOf(rawPath);

    // Everything that can be decided from the headers is decided now, so a
    // refused request never gets its body read.
    if (headerValues(exchange.connection, MHD_HTTP_HEADER_HOST).size() > 1)
        return send(exchange, refusal(ambiguousHost(request)));
    // The server reads the first length and our header table keeps the last:
    // two of them could make the two disagree on where the body ends.
    if (headerValues(exchange.connection, MHD_HTTP_HEADER_CONTENT_LENGTH).size() > 1)
        return send(exchange, refusal(ambiguousLength(request)));
    if (!request.path.startsWith(QStringLiteral("/api/")))
        return send(exchange, jsonAnswer(noSuchEndpoint(request)));
    if (auto refused = m_gate.check(request, m_router.tokenInQueryAllowed(exchange.encodedPath)))
        return send(exchange, refusal(*refused));
    if (const char *length = MHD_lookup_connection_value(exchange.connection, MHD_HEADER_KIND,
                                                         MHD_HTTP_HEADER_CONTENT_LENGTH)) {
        bool ok = false;
        const qulonglong announced = QByteArray(length).trimmed().toULongLong(&ok);
        if (!ok || announced > qulonglong(RequestGate::kMaxBodyBytes))
            return send(exchange, refusal(bodyTooLarge(request)));
    }
    if (const QList<QByteArray> encodings
        = headerValues(exchange.connection, MHD_HTTP_HEADER_TRANSFER_ENCODING);
        !encodings.isEmpty() && !isChunkedOnly(encodings))
        return send(exchange, refusal(unsupportedEncoding(request)));
    switch (m_router.match(request.method, exchange.encodedPath, exchange.match)) {
    case ApiRouter::Outcome::NoSuchPath:
        return send(exchange, jsonAnswer(noSuchEndpoint(request)));
    case ApiRouter::Outcome::WrongMethod:
        return send(exchange,
                    jsonAnswer(ApiReply::error(
                        405,
                        request.tr(QStringLiteral("此接口不支持该请求方法"),
                                   QStringLiteral("This endpoint does not accept that method")))));
    case ApiRouter::Outcome::Found:
        break;
    }
    return true;
}

bool HttpFront::takeBody(Exchange &exchange, const char *data, size_t size)
{
    if (exchange.answered)
        return true; // refused already; the rest is dropped
    if (exchange.request.body.size() + qint64(size) > RequestGate::kMaxBodyBytes) {
        // A body without a length (chunked) that grows past the cap. If the
        // server cannot answer in the middle of a body, closing the connection
        // is the refusal.
        return send(exchange, refusal(bodyTooLarge(exchange.request)));
    }
    exchange.request.body.append(data, qsizetype(size));
    return true;
}

bool HttpFront::finish(const std::shared_ptr<Exchange> &exchange)
{
    if (exchange->answered)
        return true;
    if (exchange->answer)
        return send(*exchange, *exchange->answer);
    if (exchange->started)
        return true;
    exchange->started = true;
    // The gate sees the whole request too; its checks are the rule, the ones
    // made on the headers only came early.
    if (auto refused
        = m_gate.check(exchange->request, m_router.tokenInQueryAllowed(exchange->encodedPath)))
        return send(*exchange, refusal(*refused));
    exchange->request.params = exchange->match.params;
    serve(exchange);
    if (exchange->answer)
        return send(*exchange, *exchange->answer);
    // The route is waiting for something: the connection is parked, and the
    // others are served meanwhile.
    exchange->parked = true;
    m_parked.insert(exchange.get());
    MHD_suspend_connection(exchange->connection);
    return true;
}

QCoro::Task<> HttpFront::serve(std::shared_ptr<Exchange> exchange)
{
    const QPointer<HttpFront> self(this);
    Answer answer;
    try {
        if (exchange->match.raw) {
            QCoro::Task<RawReply> pending = exchange->match.raw(exchange->request);
            answer = rawAnswer(co_await pending);
        } else {
            QCoro::Task<ApiReply> pending = exchange->match.json(exchange->request);
            answer = jsonAnswer(co_await pending);
        }
    } catch (const std::exception &error) {
        answer = jsonAnswer(ApiReply::error(500, QString::fromUtf8(error.what())));
    }
    // The front may have stopped while the route worked; the reply is dropped.
    if (!self || exchange->abandoned || !exchange->connection)
        co_return;
    exchange->answer = std::move(answer);
    if (exchange->parked) {
        exchange->parked = false;
        m_parked.erase(exchange.get());
        MHD_resume_connection(exchange->connection);
        runSoon();
    }
}

MHD_Response *HttpFront::responseFor(const Answer &answer)
{
    if (!answer.file)
        return MHD_create_response_from_buffer(size_t(answer.body.size()),
                                               const_cast<char *>(answer.body.constData()),
                                               MHD_RESPMEM_MUST_COPY);
    // The server reads the file as the socket takes it (sendfile where it can)
    // and closes the descriptor with the response.
    MHD_Response *response
        = MHD_create_response_from_fd64(uint64_t(answer.file->size()), answer.file->descriptor());
    if (response)
        answer.file->release();
    return response;
}

bool HttpFront::send(Exchange &exchange, const Answer &answer)
{
    MHD_Response *response = responseFor(answer);
    if (!response)
        return false;
    if (!answer.contentType.isEmpty())
        MHD_add_response_header(response, MHD_HTTP_HEADER_CONTENT_TYPE,
                                answer.contentType.constData());
    MHD_add_response_header(response, MHD_HTTP_HEADER_CACHE_CONTROL, "no-store");
    if (answer.closeAfter)
        MHD_add_response_header(response, MHD_HTTP_HEADER_CONNECTION, "close");
    const bool queued
        = MHD_queue_response(exchange.connection, unsigned(answer.status), response) == MHD_YES;
    MHD_destroy_response(response);
    exchange.answered = queued;
    return queued;
}

HttpFront::Answer HttpFront::jsonAnswer(const ApiReply &reply)
{
    QJsonDocument document;
    if (reply.body.isArray())
        document = QJsonDocument(reply.body.toArray());
    else
        document = QJsonDocument(reply.body.toObject());
    return { reply.status, QByteArrayLiteral("application/json"),
             document.toJson(QJsonDocument::Compact), nullptr };
}

HttpFront::Answer HttpFront::rawAnswer(const RawReply &reply)
{
    return { reply.status, reply.contentType, reply.body, reply.file };
}

HttpFront::Answer HttpFront::refusal(const ApiReply &reply)
{
    // A refused client gets a short answer and loses the connection: nothing it
    // sends after the headers is read.
    Answer answer = jsonAnswer(reply);
    answer.closeAfter = true;
    return answer;
}

} // namespace orvy::backend
