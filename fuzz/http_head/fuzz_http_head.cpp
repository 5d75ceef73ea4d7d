// The backend's HTTP front as a client meets it: the input is sent as it is to
// a real front on 127.0.0.1 (the server library's parsing, then our decisions
// on the head: Host, token, announced length, route), the client half-closes,
// and the answer is read. Invariants: the process survives whatever arrives,
// what comes back is HTTP, and nothing but a refusal comes back to a request
// that did not carry the session token.
#include "fuzz_support.h"

#include "http/api_router.h"
#include "http/http_front.h"
#include "http/request_gate.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QSocketNotifier>
#include <QTimer>

#include <arpa/inet.h>
#include <cerrno>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

using namespace orvy;

namespace {

const QByteArray kToken = QByteArrayLiteral("fuzz-session-token");

struct Front
{
    backend::ApiRouter router;
    backend::RequestGate gate { kToken };
    backend::HttpFront front { router, gate, [] { return QStringLiteral("en"); } };
    quint16 port = 0;
};

Front *server = nullptr;

QCoro::Task<backend::ApiReply> health(backend::ApiRequest)
{
    co_return backend::ApiReply::ok(QJsonObject { { QStringLiteral("ok"), true } });
}

QCoro::Task<backend::ApiReply> echo(backend::ApiRequest request)
{
    co_return backend::ApiReply::ok(
        QJsonObject { { QStringLiteral("bytes"), int(request.body.size()) },
                      { QStringLiteral("id"), request.params.value(QStringLiteral("id")) } });
}

QCoro::Task<backend::RawReply> picture(backend::ApiRequest)
{
    co_return backend::RawReply { 200, "image/png", QByteArray(16, 'x'), nullptr };
}

int connectToFront()
{
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address {};
    address.sin_family = AF_INET;
    address.sin_port = htons(server->port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (fd < 0 || ::connect(fd, reinterpret_cast<sockaddr *>(&address), sizeof address) != 0)
        fuzz::invariantBroken("connecting to the front", QString::fromLocal8Bit(strerror(errno)));
    return fd;
}

// True when the bytes are whole responses, each head followed by the body
// its Content-Length announces.
bool holdsWholeResponses(const QByteArray &answer)
{
    qsizetype at = 0;
    while (at < answer.size()) {
        const qsizetype headEnd = answer.indexOf("\r\n\r\n", at);
        if (headEnd < 0)
            return false;
        qint64 length = 0;
        for (const QByteArray &line : answer.mid(at, headEnd - at).split('\n')) {
            if (line.toLower().startsWith("content-length:"))
                length = line.mid(15).trimmed().toLongLong();
        }
        at = headEnd + 4 + length;
    }
    return at == answer.size() && !answer.isEmpty();
}

// Reads until the front closes the connection or has answered everything it
// was sent. A kept-alive connection stays open after its last answer until
// the front's idle timeout, so the answer counts as complete once it holds
// whole responses and nothing more arrives for a moment.
QByteArray readAnswer(int fd)
{
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK);
    QByteArray answer;
    QEventLoop loop;
    QTimer quiet;
    quiet.setSingleShot(true);
    quiet.setInterval(std::chrono::milliseconds(20));
    QObject::connect(&quiet, &QTimer::timeout, &loop, [&] {
        if (holdsWholeResponses(answer))
            loop.quit();
        else
            quiet.start();
    });
    QSocketNotifier readable(qintptr(fd), QSocketNotifier::Read);
    QObject::connect(&readable, &QSocketNotifier::activated, &loop, [&] {
        char buffer[4096];
        for (;;) {
            const ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
            if (n > 0) {
                answer.append(buffer, n);
                quiet.start();
                continue;
            }
            if (n < 0 && (errno == EAGAIN || errno == EINTR))
                return;
            loop.quit(); // closed, or reset
            return;
        }
    });
    QTimer::singleShot(std::chrono::seconds(3), &loop, &QEventLoop::quit);
    loop.exec();
    return answer;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    fuzz::startApplication(argc, argv);
    server = new Front;
    server->router.add("GET", QStringLiteral("/api/health"), health);
    server->router.add("POST", QStringLiteral("/api/echo/{id}"), echo);
    server->router.addRaw("GET", QStringLiteral("/api/picture/{id}"), picture);
    backend::HttpFront::Options options;
    options.idleTimeout = std::chrono::seconds(1);
    server->port = server->front.listenOnLoopback(0, options);
    if (server->port == 0)
        fuzz::invariantBroken("listening on 127.0.0.1", {});
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const int fd = connectToFront();
    size_t sent = 0;
    while (sent < size) {
        const ssize_t n = ::send(fd, data + sent, size - sent, MSG_NOSIGNAL);
        if (n <= 0)
            break; // the front closed early: a refusal
        sent += size_t(n);
    }
    ::shutdown(fd, SHUT_WR);
    const QByteArray answer = readAnswer(fd);
    ::close(fd);

    const QByteArray request = fuzz::bytesOf(data, size);
    ORVY_FUZZ_CHECK(answer.isEmpty() || answer.startsWith("HTTP/1."), QString::fromLatin1(answer));
    for (qsizetype at = answer.indexOf("HTTP/1."); at >= 0;
         at = answer.indexOf("HTTP/1.", at + 1)) {
        const QByteArray status = answer.mid(at + 9, 3);
        if (status.startsWith('2'))
            ORVY_FUZZ_CHECK(request.contains(kToken),
                            QString::fromLatin1(request) + QStringLiteral("\n->\n")
                                + QString::fromLatin1(answer));
    }
    return 0;
}
