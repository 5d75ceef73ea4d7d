#pragma once

#include "http/api_router.h"
#include "http/request_gate.h"

#include <QObject>
#include <QTimer>

#include <chrono>
#include <functional>
#include <memory>
#include <unordered_set>

class QSocketNotifier;
struct MHD_Daemon;
struct MHD_Connection;
struct MHD_Response;

namespace orvy::backend {

// The backend's HTTP/1.1 server on 127.0.0.1: the one place that knows which
// server library is used. It reads the headers of a request first, so the gate
// refuses a foreign Host, a missing token or an announced oversized body before
// a single body byte is read, then hands the complete request to the router and
// writes the route's reply when its coroutine has finished.
//
// Everything runs on the thread that owns this object (the backend's event
// loop): the server's sockets are polled through one epoll descriptor watched
// by a QSocketNotifier, so the gate and the routes, which are Qt and QCoro code,
// never see another thread and need no locks. A request whose route has to wait
// (a download, an update check) parks its connection until the reply is there,
// while the other connections go on being served.
class HttpFront final : public QObject
{
    Q_OBJECT
public:
    struct Options
    {
        // A connection that stays silent this long is closed; a request whose
        // route is still working is not silent.
        std::chrono::seconds idleTimeout { 60 };
        // Connections at the same time; one more is closed at once instead of
        // waiting in the queue. Lowered to what the open-file limit allows.
        unsigned connectionLimit = 8192;

        // The defaults, with the idle timeout taken from ORVY_BACKEND_IDLE_TIMEOUT
        // (whole seconds) when that is set to a sensible value.
        static Options fromEnvironment();
    };

    HttpFront(const ApiRouter &router, const RequestGate &gate,
              std::function<QString()> replyLanguage, QObject *parent = nullptr);
    ~HttpFront() override;
    HttpFront(const HttpFront &) = delete;
    HttpFront &operator=(const HttpFront &) = delete;

    // Binds 127.0.0.1 only; port 0 lets the system choose. Returns the port or 0.
    quint16 listenOnLoopback(quint16 port, const Options &options);
    quint16 listenOnLoopback(quint16 port) { return listenOnLoopback(port, Options {}); }
    // Closes every connection; replies still being worked on are dropped.
    void stop();

    // The connection limit in force (after the open-file limit was applied).
    unsigned connectionLimit() const { return m_connectionLimit; }

private:
    struct Answer
    {
        int status = 200;
        QByteArray contentType;
        QByteArray body;
        std::shared_ptr<ReplyFile> file; // sent instead of body when set
        bool closeAfter = false;
    };
    struct Exchange;
    // libmicrohttpd's callbacks, defined beside the implementation.
    struct Callbacks;
    friend struct Callbacks;

    // The headers are in: refuse now, or get ready for the body.
    bool begin(Exchange &exchange, const char *url, const char *method);
    // A slice of the body; false when it grew past the cap and could not be
    // answered any more, so the connection has to go.
    bool takeBody(Exchange &exchange, const char *data, size_t size);
    // The request is complete: runs its route, or answers what it already has.
    bool finish(const std::shared_ptr<Exchange> &exchange);
    QCoro::Task<> serve(std::shared_ptr<Exchange> exchange);
    bool send(Exchange &exchange, const Answer &answer);
    static MHD_Response *responseFor(const Answer &answer);

    static Answer jsonAnswer(const ApiReply &reply);
    static Answer rawAnswer(const RawReply &reply);
    static Answer refusal(const ApiReply &reply);

    // Lets the server do all the work that is ready, then asks it when to come back.
    void run();
    void runSoon();

    const ApiRouter &m_router;
    const RequestGate &m_gate;
    std::function<QString()> m_replyLanguage;
    MHD_Daemon *m_daemon = nullptr;
    std::unique_ptr<QSocketNotifier> m_notifier;
    QTimer m_wakeUp;
    unsigned m_connectionLimit = 0;
    unsigned m_openConnections = 0;
    bool m_stopping = false;
    // Requests parked while their route works; resumed when the reply is there.
    std::unordered_set<Exchange *> m_parked;
};

} // namespace orvy::backend
