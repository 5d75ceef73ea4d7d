// Forty computers of a room pull one model at once from a launcher that
// shares its models, against nginx serving the same tree (the backend's own
// export of it) in the same run. Every client reads index.json, the manifest
// and every file on one kept-alive connection, from its own loopback address
// (127.0.0.2, 127.0.0.3, ...) as each computer of a room has its own, and
// checks each file's sha256 against the manifest. Printed: the aggregate
// throughput of each server (best of the rounds, servers taking turns), the
// ratio to nginx, and the backend's resident memory before and at its peak
// during the pulls. A second pass does the same without hashing, which shows
// the servers themselves rather than the clients' SHA-256.
//
//   bench_share [--megabytes 100] [--files 4] [--clients 40] [--rounds 3]
// ORVY_BIN_DIR, when set, names the folder of the orvy-backend to measure.
#include "loopback_port.h"
#include "pull_client.h"
#include "static_nginx.h"
#include "support/backend_process.h"
#include "support/model_source_fixture.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonObject>
#include <QProcess>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QThread>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <thread>
#include <unistd.h>
#include <vector>

namespace orvy {

namespace {

using bench::freePort;
using bench::staticNginxConfig;
using bench::waitUntilListening;

const QString kModel = QStringLiteral("bench");
// Threads the share listener serves from; nginx gets as many workers.
constexpr int kServerThreads = 4;

QByteArray randomBytes(qsizetype size, quint32 seed)
{
    QByteArray bytes(size, Qt::Uninitialized);
    QRandomGenerator(seed).fillRange(reinterpret_cast<quint32 *>(bytes.data()), size / 4);
    return bytes;
}

// A line of /proc/<pid>/status in MB ("VmRSS", "VmHWM"), or -1.
double memoryMB(qint64 pid, const char *field)
{
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    const QRegularExpression line(QString::fromLatin1(field) + QStringLiteral(":\\s*(\\d+) kB"));
    const QRegularExpressionMatch match = line.match(QString::fromLatin1(status.readAll()));
    return match.hasMatch() ? match.captured(1).toDouble() / 1024.0 : -1;
}

// Waits for the export jobs to end; true when every one completed.
bool waitForExport(BackendProcess &backend)
{
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < 300000) {
        bool running = false;
        bool failed = false;
        for (const QJsonValue &job :
             backend.get(QStringLiteral("/api/download/jobs")).json.toArray()) {
            const QString state = job[QStringLiteral("state")].toString();
            running = running || job[QStringLiteral("isActive")].toBool();
            failed = failed || state == u"Failed" || state == u"Canceled";
        }
        if (!running)
            return !failed;
        QThread::msleep(20);
    }
    return false;
}

struct Round
{
    bool ok = false;
    double megabytesPerSecond = 0;
    double peakRssMB = 0; // of the watched process during the round
    // The slowest client's time over the fastest one's: 1 when the server
    // shares its bandwidth evenly.
    double spread = 0;
    QString error;
};

// Every client pulls the model at once; the clock runs from the first start
// to the last end. `watchPid`'s resident memory is sampled meanwhile.
Round pullAtOnce(quint16 port, int clients, bool verify, qint64 watchPid)
{
    std::vector<PullResult> results(static_cast<size_t>(clients));
    std::vector<double> seconds(static_cast<size_t>(clients));
    std::vector<std::thread> threads;
    std::atomic<int> finished { 0 };
    QElapsedTimer clock;
    clock.start();
    for (int i = 0; i < clients; ++i) {
        threads.emplace_back([&, i] {
            PullPlan plan;
            plan.port = port;
            plan.sourceAddress = 0x7F000002u + std::uint32_t(i);
            plan.modelId = kModel;
            plan.verify = verify;
            QElapsedTimer own;
            own.start();
            results[size_t(i)] = pullModel(plan);
            seconds[size_t(i)] = double(own.nsecsElapsed()) / 1e9;
            finished.fetch_add(1);
        });
    }
    Round round;
    while (finished.load() < clients) {
        if (watchPid > 0)
            round.peakRssMB = std::max(round.peakRssMB, memoryMB(watchPid, "VmRSS"));
        QThread::msleep(10);
    }
    for (std::thread &thread : threads)
        thread.join();
    const double wall = double(clock.nsecsElapsed()) / 1e9;
    const auto [fastest, slowest] = std::minmax_element(seconds.begin(), seconds.end());
    round.spread = *slowest / *fastest;
    std::uint64_t bytes = 0;
    round.ok = true;
    for (const PullResult &result : results) {
        bytes += result.fileBytes;
        if (!result.ok && round.ok) {
            round.ok = false;
            round.error = result.error;
        }
    }
    round.megabytesPerSecond = double(bytes) / wall / 1e6;
    return round;
}

} // namespace

} // namespace orvy

using namespace orvy;

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QCommandLineParser options;
    options.addHelpOption();
    options.addOption({ QStringLiteral("megabytes"), QStringLiteral("Size of the model, in MB."),
                        QStringLiteral("MB"), QStringLiteral("100") });
    options.addOption({ QStringLiteral("files"), QStringLiteral("Files the model is made of."),
                        QStringLiteral("n"), QStringLiteral("4") });
    options.addOption({ QStringLiteral("clients"), QStringLiteral("Computers pulling at once."),
                        QStringLiteral("n"), QStringLiteral("40") });
    options.addOption({ QStringLiteral("rounds"),
                        QStringLiteral("Rounds; each figure is the best."), QStringLiteral("n"),
                        QStringLiteral("3") });
    options.process(app);
    const int files = qMax(1, options.value(QStringLiteral("files")).toInt());
    const qsizetype fileBytes = qsizetype(options.value(QStringLiteral("megabytes")).toLongLong())
        * 1024 * 1024 / files / 4096 * 4096;
    const int clients = qBound(1, options.value(QStringLiteral("clients")).toInt(), 250);
    const int rounds = qMax(1, options.value(QStringLiteral("rounds")).toInt());
    if (fileBytes <= 0) {
        std::fprintf(stderr, "--megabytes must be at least 1\n");
        return 2;
    }
    if (qEnvironmentVariableIsEmpty("ORVY_BIN_DIR"))
        qputenv("ORVY_BIN_DIR", ORVY_BIN_DIR);
    const QString nginx = QStandardPaths::findExecutable(QStringLiteral("nginx"),
                                                         { QStringLiteral("/usr/sbin"),
                                                           QStringLiteral("/usr/local/sbin"),
                                                           QStringLiteral("/usr/bin") });
    if (nginx.isEmpty()) {
        std::fprintf(
            stderr, "nginx is not installed: scripts/install-deps.sh scripts/bench-packages.txt\n");
        return 2;
    }

    // The model, installed on the sharing launcher's home before it starts.
    BackendProcess backend;
    {
        ModelSourceFixture installed(backend.dataRoot());
        QMap<QString, QByteArray> content { { QStringLiteral("index.html"),
                                              "<html>bench</html>" } };
        for (int i = 0; i < files; ++i)
            content.insert(QStringLiteral("part%1.bin").arg(i),
                           randomBytes(fileBytes, quint32(i + 1)));
        installed.addModel(kModel, content);
    }
    backend.writeSettings(QJsonObject { { QStringLiteral("autoUpdateOnStartup"), false } });
    QProcessEnvironment env;
    env.insert(QStringLiteral("ORVY_SHARE_BIND_ADDRESS"), QStringLiteral("127.0.0.1"));
    if (!backend.start(env)) {
        std::fprintf(stderr, "cannot start orvy-backend:\n%s\n", backend.output().constData());
        return 1;
    }
    const HttpResult shared = backend.post(QStringLiteral("/api/share"),
                                           QJsonObject { { QStringLiteral("enabled"), true } });
    const QString shareUrl = shared.json[QStringLiteral("urls")].toArray().first().toString();
    const quint16 sharePort = quint16(QUrl(shareUrl).port());
    if (shared.status != 200 || sharePort == 0) {
        std::fprintf(stderr, "sharing did not start: %s\n", shared.body.constData());
        return 1;
    }

    // The same tree for nginx, written by the backend's own export.
    QTemporaryDir work;
    const QString tree = work.filePath(QStringLiteral("tree"));
    QDir().mkpath(tree);
    const HttpResult exported
        = backend.post(QStringLiteral("/api/export"),
                       QJsonObject { { QStringLiteral("modelIds"), QJsonArray { kModel } },
                                     { QStringLiteral("folder"), tree } });
    if (exported.status != 200 || !waitForExport(backend)) {
        std::fprintf(stderr, "the export failed: %s\n", exported.body.constData());
        return 1;
    }
    const quint16 nginxPort = freePort();
    QFile config(work.filePath(QStringLiteral("nginx.conf")));
    if (!config.open(QIODevice::WriteOnly)
        || config.write(staticNginxConfig(work.path(), nginxPort, tree, kServerThreads,
                                          QStringLiteral("application/json json;"))
                            .toUtf8())
            < 0)
        return 1;
    config.close();
    QProcess nginxProcess;
    nginxProcess.setProcessChannelMode(QProcess::ForwardedChannels);
    nginxProcess.start(nginx,
                       { QStringLiteral("-p"), work.path(), QStringLiteral("-c"), config.fileName(),
                         QStringLiteral("-e"), work.filePath(QStringLiteral("error.log")) });
    if (!nginxProcess.waitForStarted(5000) || !waitUntilListening(nginxPort)) {
        std::fprintf(stderr, "nginx did not start\n");
        return 1;
    }

    const double rssBefore = memoryMB(backend.processId(), "VmRSS");
    double rssPeak = rssBefore;
    struct Pass
    {
        const char *name;
        bool verify;
        double best[2] = { 0, 0 }; // backend, nginx
        double spread[2] = { 0, 0 }; // of the best round
    };
    Pass passes[] = { { "pull + sha256", true }, { "transfer only", false } };
    bool clean = true;
    for (Pass &pass : passes) {
        for (int r = 0; r < rounds; ++r) {
            // Taking turns, nginx first every other round.
            for (int k = 0; k < 2; ++k) {
                const int which = (r + k) % 2;
                const Round round = pullAtOnce(which == 0 ? sharePort : nginxPort, clients,
                                               pass.verify, which == 0 ? backend.processId() : 0);
                if (!round.ok) {
                    clean = false;
                    std::fprintf(stderr, "%s, %s: %s\n", pass.name,
                                 which == 0 ? "orvy-backend" : "nginx", qPrintable(round.error));
                }
                if (round.megabytesPerSecond > pass.best[which]) {
                    pass.best[which] = round.megabytesPerSecond;
                    pass.spread[which] = round.spread;
                }
                if (which == 0)
                    rssPeak = std::max(rssPeak, round.peakRssMB);
            }
        }
    }
    nginxProcess.terminate();
    nginxProcess.waitForFinished(5000);

    std::printf("%d clients pull a %lld MB model (%d files) at once over loopback; best of %d\n",
                clients, qlonglong(fileBytes) * files / (1024 * 1024), files, rounds);
    std::printf("| pass | orvy-backend MB/s | nginx MB/s | ratio (target >= 0.8) | slowest / "
                "fastest client, orvy-backend | the same, nginx |\n");
    std::printf("|---|---:|---:|---:|---:|---:|\n");
    for (const Pass &pass : passes)
        std::printf("| %s | %.0f | %.0f | %.2f | %.2f | %.2f |\n", pass.name, pass.best[0],
                    pass.best[1], pass.best[1] > 0 ? pass.best[0] / pass.best[1] : 0.0,
                    pass.spread[0], pass.spread[1]);
    std::printf("orvy-backend resident memory: %.1f MB before the pulls, %.1f MB at the peak "
                "during them\n",
                rssBefore, rssPeak);
    backend.terminate();
    return clean ? 0 : 1;
}
