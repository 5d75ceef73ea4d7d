#pragma once

#include <QByteArray>
#include <QString>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>

struct MHD_Daemon;
struct MHD_Connection;
struct MHD_Response;

namespace orvy {

// Serves one folder (the courseware's temporary copy) over plain HTTP/1.1 on
// 127.0.0.1, on a port the system picks.
//
// It runs on libmicrohttpd's own polling thread (epoll, or poll where there is
// no epoll; never select, which fails past descriptor 1024): file bodies
// go out with sendfile from a descriptor at an offset, so a large video never
// passes through our memory, and neither a slow reader nor a client that
// connects and sends nothing can hold up the window or the other requests.
// The request handler shares nothing with the interface thread except the
// root folder, which is fixed before the server starts.
class CoursewareServer
{
public:
    struct Options
    {
        // A connection that stays silent this long is closed.
        std::chrono::seconds connectionTimeout { 15 };
        // Polling threads; one is plenty for one web view.
        unsigned threads = 1;
        // How long stop() lets answers in flight finish before closing them.
        std::chrono::seconds drainLimit { 30 };
        // Connections at the same time; one more is closed at once rather than
        // left waiting. Lowered to what the open-file limit allows.
        unsigned connectionLimit = 4096;
    };
    // Told of every answer (relative path, status), on the server's thread.
    using RequestObserver = std::function<void(const QString &relativePath, int status)>;

    // An empty rootDir serves the working directory, as "." would.
    explicit CoursewareServer(QString rootDir);
    ~CoursewareServer();
    CoursewareServer(const CoursewareServer &) = delete;
    CoursewareServer &operator=(const CoursewareServer &) = delete;

    void setRequestObserver(RequestObserver observer) { m_observer = std::move(observer); }

    // Binds 127.0.0.1 port 0 and starts answering. Throws CoursewareError.
    void listen(const Options &options);
    void listen() { listen(Options {}); }
    bool isListening() const { return m_daemon != nullptr; }
    quint16 port() const { return m_port; }
    QString rootDir() const { return m_rootDir; }

    // Stops accepting connections at once, lets the answers already under way
    // finish (up to Options::drainLimit), then closes everything. Blocks.
    void stop();

private:
    enum class Opened { File, NotFound, Failed };

    // libmicrohttpd's callbacks, defined beside the implementation.
    struct Callbacks;
    friend struct Callbacks;

    bool handleRequest(MHD_Connection *connection, const QByteArray &rawPath);
    // Opens a regular file of the copy; its descriptor and length on success.
    Opened openInside(const QString &normalizedPath, int *fd, qint64 *length) const;
    bool respond(MHD_Connection *connection, const QString &relativePath, unsigned status,
                 struct MHD_Response *response);
    void requestBegan();
    void requestEnded();

    QString m_rootDir;
    QByteArray m_servedRoot; // the path files are looked up under
    QByteArray m_realRoot; // the same, with every link resolved
    RequestObserver m_observer;
    Options m_options;
    MHD_Daemon *m_daemon = nullptr;
    quint16 m_port = 0;

    // Connections open now, against the limit in force; counted on the
    // server's threads.
    std::atomic<unsigned> m_openConnections { 0 };
    unsigned m_connectionLimit = 0;

    std::mutex m_mutex;
    std::condition_variable m_drained;
    int m_inFlight = 0;
};

} // namespace orvy
