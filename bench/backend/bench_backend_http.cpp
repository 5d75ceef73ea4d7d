// Requests per second for GET /api/health (a small JSON reply, with the session
// token) from the real orvy-backend, against the courseware server answering a
// file with the same bytes: both single-threaded servers on 127.0.0.1, driven by
// the same keep-alive load generator. Prints each figure and the ratio
// backend / reference; several --backend programs are measured against the
// same reference in one run.
#include "courseware_server/courseware_server.h"
#include "http_load.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFile>
#include <QHostAddress>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QThread>

#include <optional>

#include <cstdio>

namespace orvy {

namespace {

// Filled from the file the backend writes in its home. startBackend returns one only when the port
// is above 0 and the token is not empty.
struct Endpoint
{
    quint16 port = 0;
    QByteArray token;
};

// Starts the program on a fresh home and waits for the endpoint it announces.
std::optional<Endpoint> startBackend(QProcess &process, const QString &program, const QString &home)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // Added to a copy of this process's environment, so the backend still inherits everything else
    // and only its home differs.
    env.insert(QStringLiteral("ORVY_UI_HOME"), home);
    process.setProcessEnvironment(env);
    // Only stderr is passed through. The backend's stdout stays in the QProcess and does not mix
    // with the figures printed here.
    process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process.start(program, {});
    if (!process.waitForStarted(10000))
        return std::nullopt;
    QFile file(home + QStringLiteral("/.ORVY/ui-backend.json"));
    const QDeadlineTimer deadline(30000);
    // The file does not exist until the backend has written it, so a failed open just means
    // another try in 20 ms, for up to 30 seconds.
    while (!deadline.hasExpired() && process.state() == QProcess::Running) {
        if (file.open(QIODevice::ReadOnly)) {
            const QJsonObject o = QJsonDocument::fromJson(file.readAll()).object();
            // Closed on each pass, because a QFile that is still open cannot be opened again on
            // the next one.
            file.close();
            const int port = o.value(QStringLiteral("port")).toInt();
            const QByteArray token = o.value(QStringLiteral("token")).toString().toLatin1();
            // Text that does not parse, such as a half-written file, gives an empty object and so
            // port 0 and no token. The loop then reads the file again.
            if (port > 0 && !token.isEmpty())
                return Endpoint { quint16(port), token };
        }
        QThread::msleep(20);
    }
    return std::nullopt;
}

// Builds the same load for both servers, so that only port, path and token differ. An empty token,
// as used for the reference, leaves the header out.
LoadPlan healthPlan(quint16 port, const std::string &path, const QByteArray &token, int connections)
{
    LoadPlan plan;
    plan.port = port;
    plan.path = path;
    if (!token.isEmpty())
        plan.extraHeader = "X-ORVY-UI-Token: " + token.toStdString() + "\r\n";
    plan.connections = connections;
    // Finishing 200,000 requests on each of 4 connections within 5 seconds would take 160,000
    // requests per second.
    plan.requestsPerConnection = 200000;
    plan.timeLimitSeconds = 5;
    return plan;
}

// Keeps the fastest round, which is the one least disturbed by other work on the machine. On a tie
// the earlier round stays. The failure count comes with the chosen round and is not summed over
// the rounds.
LoadResult best(const LoadPlan &plan, int rounds)
{
    LoadResult top;
    for (int i = 0; i < rounds; ++i) {
        const LoadResult r = runLoad(plan);
        if (r.requestsPerSecond() > top.requestsPerSecond())
            top = r;
    }
    return top;
}

// The body of one reply, read on a connection of its own; the reference serves
// the same bytes.
QByteArray fetchBody(quint16 port, const QByteArray &token)
{
    QTcpSocket socket;
    socket.connectToHost(QHostAddress::LocalHost, port);
    if (!socket.waitForConnected(5000))
        return {};
    socket.write(
        "GET /api/health HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\nX-ORVY-UI-Token: "
        + token + "\r\n\r\n");
    QByteArray reply;
    // The request asks for "Connection: close", so the wait ends when the server hangs up, not
    // after the full 5 seconds. The blocking calls need no running event loop.
    while (socket.waitForReadyRead(5000))
        reply += socket.readAll();
    reply += socket.readAll();
    const qsizetype end = reply.indexOf("\r\n\r\n");
    // Skips the four bytes of the blank line: in "HTTP/1.1 200 OK\r\n\r\n{}" it is found at 15, so
    // the body starts at 19. Without a blank line the result is empty, which main reports as an
    // error.
    return end < 0 ? QByteArray() : reply.mid(end + 4);
}

} // namespace

} // namespace orvy

using namespace orvy;

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("orvy-backend requests per second against a reference"));
    parser.addHelpOption();
    const QCommandLineOption backendOption(
        QStringLiteral("backend"),
        QStringLiteral("An orvy-backend program to measure (repeatable)."), QStringLiteral("path"));
    parser.addOption(backendOption);
    parser.process(app);
    QStringList programs = parser.values(backendOption);
    if (programs.isEmpty())
        programs << QCoreApplication::applicationDirPath() + QStringLiteral("/orvy-backend");

    QTemporaryDir work;
    struct Measured
    {
        QString program;
        LoadResult one, four;
    };
    QList<Measured> results;
    // Taken from the first program that gives a body, then kept. All programs are compared with a
    // reference serving these bytes.
    QByteArray body;
    for (const QString &program : programs) {
        // Declared before the process, so it is destroyed after it. On an early return the
        // QProcess destructor ends the backend before its home is removed.
        QTemporaryDir home;
        QProcess backend;
        const auto endpoint = startBackend(backend, program, home.path());
        if (!endpoint) {
            std::fprintf(stderr, "%s did not start\n", qPrintable(program));
            return 1;
        }
        if (body.isEmpty())
            body = fetchBody(endpoint->port, endpoint->token);
        // Warm up: first connections, first replies.
        LoadPlan warm = healthPlan(endpoint->port, "/api/health", endpoint->token, 4);
        // 2,000 requests on each of 4 connections, 8,000 in all, with the result thrown away.
        warm.requestsPerConnection = 2000;
        runLoad(warm);
        // Values in braces are evaluated from left to right, so the three rounds on 1 connection
        // run before the three on 4.
        Measured m { program,
                     best(healthPlan(endpoint->port, "/api/health", endpoint->token, 1), 3),
                     best(healthPlan(endpoint->port, "/api/health", endpoint->token, 4), 3) };
        results.append(m);
        // Each backend is stopped before the next one starts, so they do not compete for the
        // processor. One that has not exited 10 seconds after the polite request is killed.
        backend.terminate();
        if (!backend.waitForFinished(10000))
            backend.kill();
        backend.waitForFinished(5000);
    }

    // The reference: the courseware server with one worker, answering a file
    // holding the same bytes as the backend's reply.
    QFile same(work.filePath(QStringLiteral("health.json")));
    // An empty body means that no fetch succeeded. Without this check the reference would be
    // measured on an empty file.
    if (body.isEmpty() || !same.open(QIODevice::WriteOnly) || same.write(body) != body.size()) {
        std::fprintf(stderr, "cannot write the reference file\n");
        return 1;
    }
    // Flushes QFile's buffer, so the server finds the whole body on disk.
    same.close();
    CoursewareServer reference(work.path());
    reference.listen();
    LoadPlan warm = healthPlan(reference.port(), "/health.json", {}, 4);
    warm.requestsPerConnection = 2000;
    runLoad(warm);
    // Measured once, after all the backends, with the same plans and number of rounds. Each ratio
    // below divides by these two results.
    const LoadResult refOne = best(healthPlan(reference.port(), "/health.json", {}, 1), 3);
    const LoadResult refFour = best(healthPlan(reference.port(), "/health.json", {}, 4), 3);

    std::printf("GET /api/health (%lld-byte JSON reply), keep-alive, on 127.0.0.1\n",
                qlonglong(body.size()));
    std::printf(
        "  reference (courseware server, 1 worker): %9.0f req/s on 1 connection, %9.0f on 4\n",
        refOne.requestsPerSecond(), refFour.requestsPerSecond());
    bool clean = refOne.failures + refFour.failures == 0;
    for (const Measured &m : results) {
        std::printf("  %s: %9.0f req/s on 1 connection (%llu failed), %9.0f on 4 (%llu failed)\n",
                    qPrintable(m.program), m.one.requestsPerSecond(),
                    (unsigned long long)m.one.failures, m.four.requestsPerSecond(),
                    (unsigned long long)m.four.failures);
        // Above 1 the backend is faster: 50,000 requests per second against 100,000 prints 0.50.
        std::printf("    ratio backend/reference: %.2f on 1 connection, %.2f on 4\n",
                    m.one.requestsPerSecond() / refOne.requestsPerSecond(),
                    m.four.requestsPerSecond() / refFour.requestsPerSecond());
        clean = clean && m.one.failures + m.four.failures == 0;
    }
    // The exit code reflects failed requests only. A low ratio still ends with 0.
    return clean ? 0 : 1;
}
