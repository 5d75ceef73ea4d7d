// Our courseware server against nginx, both serving the same folder on
// 127.0.0.1 with one worker each: requests per second for a small file over
// kept-alive connections, and throughput for a large byte range. Prints each
// measurement and the ratio ours / nginx.
#include "courseware_server/courseware_server.h"
#include "http_load.h"
#include "loopback_port.h"
#include "static_nginx.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QThread>

#include <cstdio>

namespace orvy {

namespace {

using bench::freePort;
using bench::staticNginxConfig;
using bench::waitUntilListening;

constexpr qint64 kSmallSize = 4 * 1024;
constexpr qint64 kLargeSize = 256ll << 20;

// Writes in pieces of at most 1 MiB, so memory use does not grow with the file: the small file
// takes one write of 4,096 bytes, the large one 256 full chunks. A short write returns false.
bool writeFile(const QString &path, qint64 size)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    QByteArray chunk(1 << 20, '\0');
    // Gives the letters a, h, o, v, c and so on. 7 and 26 share no factor, so all 26 letters
    // appear before the pattern repeats.
    for (int i = 0; i < chunk.size(); ++i)
        chunk[i] = char('a' + (i * 7) % 26);
    for (qint64 written = 0; written < size;) {
        const qint64 n = std::min<qint64>(chunk.size(), size - written);
        if (file.write(chunk.constData(), n) != n)
            return false;
        written += n;
    }
    return true;
}

LoadResult best(const LoadPlan &plan, int rounds)
{
    LoadResult top;
    for (int i = 0; i < rounds; ++i) {
        const LoadResult r = runLoad(plan);
        // A round that took no time is skipped, which also keeps the divisions valid. The first
        // usable round is taken as it is, since top.seconds is still 0.
        if (r.seconds > 0
            && (top.seconds == 0 || r.bodyBytes / r.seconds > top.bodyBytes / top.seconds
                || r.requestsPerSecond() > top.requestsPerSecond()))
            top = r;
    }
    return top;
}

} // namespace

} // namespace orvy

using namespace orvy;

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    // With folders given, findExecutable searches those and not PATH; the sbin folders are often
    // missing from a normal user's PATH.
    const QString nginx
        = QStandardPaths::findExecutable("nginx", { "/usr/sbin", "/usr/local/sbin", "/usr/bin" });
    if (nginx.isEmpty()) {
        std::fprintf(
            stderr, "nginx is not installed: scripts/install-deps.sh scripts/bench-packages.txt\n");
        return 2;
    }

    QTemporaryDir work;
    // A folder of its own, so that nginx's config and log, which lie beside it in the work folder,
    // are not among the served files.
    const QString site = work.filePath("site");
    QDir().mkpath(site);
    if (!writeFile(site + "/small.html", kSmallSize)
        || !writeFile(site + "/large.mp4", kLargeSize)) {
        std::fprintf(stderr, "cannot write the benchmark files\n");
        return 1;
    }

    CoursewareServer ours(site);
    ours.listen();

    // Chosen before the config is written, because the same number goes into the config, the wait
    // for nginx and the load plans.
    const quint16 nginxPort = freePort();
    QFile config(work.filePath("nginx.conf"));
    config.open(QIODevice::WriteOnly);
    config.write(staticNginxConfig(work.path(), nginxPort, site, 1,
                                   QStringLiteral("text/html html; video/mp4 mp4;"))
                     .toUtf8());
    // Flushes the config to disk before nginx starts and reads it.
    config.close();
    QProcess server;
    server.setProcessChannelMode(QProcess::ForwardedChannels);
    // The prefix, config and error log all point into the temporary folder, in place of the paths
    // built into nginx.
    server.start(nginx,
                 { "-p", work.path(), "-c", config.fileName(), "-e", work.filePath("error.log") });
    // A started process may not accept connections yet, so the port is checked as well.
    if (!server.waitForStarted(5000) || !waitUntilListening(nginxPort)) {
        std::fprintf(stderr, "nginx did not start\n");
        return 1;
    }

    struct Target
    {
        const char *name;
        quint16 port;
    };
    // The order matters: small and large use the same indexes, and the ratios at the end divide
    // entry 0, ours, by entry 1, nginx.
    const Target targets[] = { { "ours", ours.port() }, { "nginx", nginxPort } };

    const auto smallPlan = [](quint16 port) {
        LoadPlan plan;
        plan.port = port;
        plan.path = "/small.html";
        plan.connections = 4;
        // 200,000 requests over the 4 connections. Finishing them in 15 seconds takes about 13,300
        // per second.
        plan.requestsPerConnection = 50000;
        plan.timeLimitSeconds = 15;
        return plan;
    };
    const auto largePlan = [](quint16 port) {
        LoadPlan plan;
        plan.port = port;
        plan.path = "/large.mp4";
        // The end of a byte range is inclusive, hence the minus one: 0-268435455 covers all
        // 268,435,456 bytes.
        plan.extraHeader = "Range: bytes=0-" + std::to_string(kLargeSize - 1) + "\r\n";
        // A server that honours the range answers 206 Partial Content, not 200, even when the
        // range spans the whole file.
        plan.expectedStatus = 206;
        plan.connections = 1;
        // Eight replies of 256 MiB make 2 GiB a round.
        plan.requestsPerConnection = 8;
        plan.timeLimitSeconds = 30;
        return plan;
    };

    // Warm both up (page cache, first connections) before measuring.
    for (const Target &t : targets) {
        LoadPlan warm = smallPlan(t.port);
        warm.requestsPerConnection = 2000;
        runLoad(warm);
        LoadPlan warmLarge = largePlan(t.port);
        // One request already reads the whole large file, which is enough to bring it into the
        // page cache.
        warmLarge.requestsPerConnection = 1;
        runLoad(warmLarge);
    }

    LoadResult small[2], large[2];
    for (int i = 0; i < 2; ++i) {
        small[i] = best(smallPlan(targets[i].port), 3);
        large[i] = best(largePlan(targets[i].port), 3);
    }
    // Both servers stay up until all rounds are done. nginx gets 5 seconds to exit before it is
    // killed, and the last wait collects the process.
    server.terminate();
    if (!server.waitForFinished(5000))
        server.kill();
    server.waitForFinished(5000);

    std::printf("courseware server vs nginx on 127.0.0.1 (one worker each)\n");
    for (int i = 0; i < 2; ++i) {
        std::printf("  %-5s small %lld B: %9.0f requests/s (%llu failed)   large range %lld MiB: "
                    "%7.0f MB/s "
                    "(%llu failed)\n",
                    targets[i].name, kSmallSize, small[i].requestsPerSecond(),
                    (unsigned long long)small[i].failures, kLargeSize >> 20,
                    large[i].megabytesPerSecond(), (unsigned long long)large[i].failures);
    }
    // Above 1 means ours is faster: 90,000 requests per second against nginx's 100,000 prints
    // 0.90.
    std::printf("ratio ours/nginx: small-file requests/s %.2f, large-range throughput %.2f\n",
                small[0].requestsPerSecond() / small[1].requestsPerSecond(),
                large[0].megabytesPerSecond() / large[1].megabytesPerSecond());
    // Counts failures on both servers, in the rounds that best kept. A single one makes the exit
    // code 1, though the figures have been printed by then.
    const bool clean
        = small[0].failures + small[1].failures + large[0].failures + large[1].failures == 0;
    return clean ? 0 : 1;
}
