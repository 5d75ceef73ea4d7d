#pragma once

#include <QString>

#include <chrono>

struct MHD_Daemon;

namespace orvy::backend {

class ShareTree;

// The second listener: the installed models as a read-only model source for the
// other computers of the room. GET and HEAD only, the source layout and nothing
// else (no /api/, no token, no body ever read); files go out from their
// descriptors (sendfile). Unlike the API front it runs on the server's own
// pool of threads, so forty clients pulling models at once are served side by
// side and never hold up the backend's event loop; ShareTree is made for that.
class ShareFront
{
public:
    struct Options
    {
        // Empty: every interface, IPv6 and IPv4. Else one address (a test binds
        // 127.0.0.1 through ORVY_SHARE_BIND_ADDRESS).
        QString bindAddress;
        unsigned threads = 4;
        unsigned connectionLimit = 1024;
        // A browser or our own downloader opens up to six connections to one
        // host; more from one address would only crowd the others out.
        unsigned perClientLimit = 16;
        std::chrono::seconds idleTimeout { 60 };

        static Options fromEnvironment();
    };

    explicit ShareFront(ShareTree &tree);
    ~ShareFront();
    ShareFront(const ShareFront &) = delete;
    ShareFront &operator=(const ShareFront &) = delete;

    // Starts listening (port 0: the system picks); returns the port, or 0 with
    // error saying why.
    quint16 listen(quint16 port, const Options &options, QString *error);
    // Closes the listener and every connection.
    void stop();
    bool isListening() const { return m_daemon != nullptr; }

private:
    struct Callbacks;
    ShareTree &m_tree;
    MHD_Daemon *m_daemon = nullptr;
};

} // namespace orvy::backend
