// Measures how fast orvy-backend downloads a model against the ordinary tools
// doing the same work on the same files in the same run, best of several rounds
// each, for an HTTP source (a local server) and a file:// source:
//   http:   curl to disk, and curl | tee | sha256sum (saves and checks, as we do)
//   folder: cp, and tee | sha256sum (the same for a copy)
// CPU seconds (user and system, the least of the rounds) are reported beside the
// speeds: on a busy machine they say more than the clock does.
// It also reports the backend's peak memory, which must not grow with the size
// of what it downloads, and how long a download takes under the download limit
// (24 MB at 2,048 KB/s by default), which the cap alone decides.
// Each ratio is printed with the target it is held to.
//
//   bench_download [--megabytes 256] [--rounds 5] [--only http|file]
//                  [--limit-kbps 2048] [--limited-megabytes 24]
// ORVY_BIN_DIR, when set, names the folder of the orvy-backend to measure (to
// compare two builds with one bench).
#include "support/backend_process.h"
#include "support/file_http_server.h"
#include "support/model_source_fixture.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QJsonArray>
#include <QJsonObject>
#include <QLocale>
#include <QProcess>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTimer>

#include <sys/resource.h>
#include <unistd.h>

#include <cstdio>
#include <functional>
#include <limits>

namespace orvy {

namespace {

constexpr int kFiles = 4;

QByteArray randomBytes(qsizetype size, quint32 seed)
{
    QByteArray bytes(size, Qt::Uninitialized);
    QRandomGenerator(seed).fillRange(reinterpret_cast<quint32 *>(bytes.data()), size / 4);
    return bytes;
}

QString quoted(const QString &text)
{
    QString out = text;
    out.replace(u'\'', QStringLiteral("'\\''"));
    return u'\'' + out + u'\'';
}

// Runs a shell command, keeping the event loop (and so the local server) going
// meanwhile. False when it could not run or failed.
bool runShell(const QString &command)
{
    QProcess shell;
    QEventLoop loop;
    QObject::connect(&shell, &QProcess::finished, &loop, &QEventLoop::quit);
    shell.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    shell.setStandardOutputFile(QProcess::nullDevice());
    // pipefail: a pipeline fails when curl does, not only when its last step does.
    shell.start(QStringLiteral("/bin/bash"),
                { QStringLiteral("-c"), QStringLiteral("set -eo pipefail; ") + command });
    if (!shell.waitForStarted(10000))
        return false;
    loop.exec();
    return shell.exitStatus() == QProcess::NormalExit && shell.exitCode() == 0;
}

// Runs the command once per file, one after another, into a fresh output folder;
// {in} stands for the file's source (a URL or a path), {out} for where it goes.
// Returns the seconds taken, or a negative number.
double timeTool(const QString &command, const QString &inPattern)
{
    QTemporaryDir out;
    QElapsedTimer clock;
    clock.start();
    for (int i = 0; i < kFiles; ++i) {
        QString line = command;
        line.replace(QStringLiteral("{in}"), quoted(inPattern.arg(i)));
        line.replace(QStringLiteral("{out}"),
                     quoted(out.filePath(QStringLiteral("part%1.bin").arg(i))));
        if (!runShell(line))
            return -1;
    }
    return double(clock.nsecsElapsed()) / 1e9;
}

double timeBackend(BackendProcess &backend, const QString &sourceId,
                   const QString &modelId = QStringLiteral("bench"))
{
    QElapsedTimer clock;
    clock.start();
    const HttpResult started = backend.post(QStringLiteral("/api/download"),
                                            QJsonObject { { QStringLiteral("sourceId"), sourceId },
                                                          { QStringLiteral("modelId"), modelId } });
    const QString id = started.json[QStringLiteral("id")].toString();
    // Polls from a running event loop rather than sleeping between polls, so the
    // local server (in this process) keeps sending all the time, as it does for curl.
    QString state;
    QEventLoop loop;
    QTimer poll;
    poll.setSingleShot(true);
    QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
        for (const QJsonValue &v :
             backend.get(QStringLiteral("/api/download/jobs")).json.toArray()) {
            if (v[QStringLiteral("id")].toString() == id) {
                state = v[QStringLiteral("state")].toString();
                if (state == u"Failed")
                    fprintf(stderr, "%s\n", qPrintable(v[QStringLiteral("error")].toString()));
            }
        }
        if (state == u"Completed" || state == u"Failed")
            loop.quit();
        else
            poll.start(5);
    });
    // Bounded: gives up after five minutes.
    QTimer::singleShot(std::chrono::minutes(5), &loop, &QEventLoop::quit);
    poll.start(5);
    loop.exec();
    const bool finished = state == u"Completed" || state == u"Failed";
    const double seconds = double(clock.nsecsElapsed()) / 1e9;
    backend.post(QStringLiteral("/api/download/clear-finished"));
    backend.del(QStringLiteral("/api/models/") + modelId);
    return finished && state == u"Completed" ? seconds : -1;
}

// The peak resident memory of a process, in MB, from /proc.
double peakMemoryMB(qint64 pid)
{
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    const QRegularExpression line(QStringLiteral("VmHWM:\\s*(\\d+) kB"));
    const QRegularExpressionMatch match = line.match(QString::fromLatin1(status.readAll()));
    return match.hasMatch() ? match.captured(1).toDouble() / 1024.0 : -1;
}

// CPU seconds (user and system) of this process's finished children so far.
double childrenCpuSeconds()
{
    rusage usage {};
    getrusage(RUSAGE_CHILDREN, &usage);
    return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec)
        + double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

// CPU seconds (user and system) a running process has used so far, from /proc.
double processCpuSeconds(qint64 pid)
{
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return -1;
    const QByteArray text = stat.readAll();
    // The fields after the command name, which may itself hold spaces.
    const QList<QByteArray> fields = text.mid(text.lastIndexOf(')') + 2).split(' ');
    return (fields.value(11).toDouble() + fields.value(12).toDouble())
        / double(sysconf(_SC_CLK_TCK));
}

QByteArray markdownCell(const char *text)
{
    return QByteArray(text).replace("|", "\\|");
}

// What the ratio of our speed to a reference's must reach, or 0 when it is
// only shown for comparison.
double targetRatio(const char *source, const char *reference)
{
    if (QByteArray(source) == "http" && QByteArray(reference) == "curl to disk")
        return 0.95;
    if (QByteArray(source) == "file://" && QByteArray(reference) == "cp")
        return 0.6;
    return 0;
}

QByteArray ratioCell(double ratio, double target)
{
    QByteArray cell = QByteArray::number(ratio, 'f', 2) + "×";
    if (target > 0)
        cell += " (target ≥ " + QByteArray::number(target, 'g', 2) + "×"
            + (ratio >= target ? ", met)" : ", NOT met)");
    return cell;
}

// A thousands separator, as the launcher shows the cap: 2,048.
QByteArray grouped(int number)
{
    return QLocale(QLocale::English).toString(number).toLatin1();
}

struct Contender
{
    const char *source;
    const char *name;
    std::function<double()> time;
    std::function<double()> cpuSeconds; // a counter that grows with the CPU it used
    bool ours = false; // the one compared with the others of its source
    double best = std::numeric_limits<double>::max();
    double leastCpu = std::numeric_limits<double>::max();
};

} // namespace

} // namespace orvy

using namespace orvy;

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QCommandLineParser options;
    options.addHelpOption();
    options.addOption({ QStringLiteral("megabytes"),
                        QStringLiteral("Size of the model, in MB (4 files)."), QStringLiteral("MB"),
                        QStringLiteral("256") });
    options.addOption({ QStringLiteral("rounds"),
                        QStringLiteral("Rounds; each figure is the best."), QStringLiteral("n"),
                        QStringLiteral("5") });
    options.addOption({ QStringLiteral("only"),
                        QStringLiteral("Measure only this source: http or file."),
                        QStringLiteral("source") });
    options.addOption({ QStringLiteral("limit-kbps"),
                        QStringLiteral("The download limit to check, in KB/s (0: none)."),
                        QStringLiteral("KB/s"), QStringLiteral("2048") });
    options.addOption({ QStringLiteral("limited-megabytes"),
                        QStringLiteral("Size of the model downloaded under the limit, in MB."),
                        QStringLiteral("MB"), QStringLiteral("24") });
    options.process(app);
    const QString only = options.value(QStringLiteral("only"));
    const qsizetype fileBytes = qsizetype(options.value(QStringLiteral("megabytes")).toLongLong())
        * 1024 * 1024 / kFiles / 4096 * 4096;
    const int rounds = qMax(1, options.value(QStringLiteral("rounds")).toInt());
    if (fileBytes <= 0) {
        fprintf(stderr, "--megabytes must be at least 1\n");
        return 2;
    }
    if (qEnvironmentVariableIsEmpty("ORVY_BIN_DIR"))
        qputenv("ORVY_BIN_DIR", ORVY_BIN_DIR);

    QTemporaryDir sourceDir;
    ModelSourceFixture source(sourceDir.path());
    {
        QMap<QString, QByteArray> files { { QStringLiteral("index.html"), "<html>bench</html>" } };
        for (int i = 0; i < kFiles; ++i)
            files.insert(QStringLiteral("part%1.bin").arg(i),
                         randomBytes(fileBytes, quint32(i + 1)));
        source.addModel(QStringLiteral("bench"), files);
    }
    const int limitKBps = options.value(QStringLiteral("limit-kbps")).toInt();
    const qsizetype limitedBytes
        = qsizetype(options.value(QStringLiteral("limited-megabytes")).toLongLong()) * 1024 * 1024
        / 4096 * 4096;
    const bool checkLimit = limitKBps > 0 && limitedBytes > 0 && only != u"file";
    if (checkLimit)
        source.addModel(QStringLiteral("limited"),
                        { { QStringLiteral("index.html"), "<html>limited</html>" },
                          { QStringLiteral("data.bin"), randomBytes(limitedBytes, 99) } });
    FileHttpServer server(sourceDir.path());
    if (!server.start()) {
        fprintf(stderr, "cannot start the local server\n");
        return 1;
    }
    BackendProcess backend;
    backend.writeSettings(QJsonObject {
        { QStringLiteral("sources"),
          QJsonArray { QJsonObject { { QStringLiteral("id"), QStringLiteral("web") },
                                     { QStringLiteral("url"), server.baseUrl() } },
                       QJsonObject { { QStringLiteral("id"), QStringLiteral("folder") },
                                     { QStringLiteral("url"), source.fileUrl() } } } } });
    if (!backend.start()) {
        fprintf(stderr, "cannot start orvy-backend\n");
        return 1;
    }
    const double memoryAtStart = peakMemoryMB(backend.processId());

    const QString url = server.baseUrl() + QStringLiteral("/model/bench/part%1.bin");
    const QString path = sourceDir.path() + QStringLiteral("/model/bench/part%1.bin");
    auto tool = [](QString command, QString in) {
        return [command, in] { return timeTool(command, in); };
    };
    const qint64 backendPid = backend.processId();
    auto toolsCpu = [] { return childrenCpuSeconds(); };
    auto backendCpu = [backendPid] { return processCpuSeconds(backendPid); };
    std::vector<Contender> contenders {
        { "http", "curl to disk", tool(QStringLiteral("curl -sf -o {out} {in}"), url), toolsCpu },
        { "http", "curl | tee | sha256sum",
          tool(QStringLiteral("curl -sf {in} | tee {out} | sha256sum"), url), toolsCpu },
        { "http", "orvy-backend", [&] { return timeBackend(backend, QStringLiteral("web")); },
          backendCpu, true },
        { "file://", "cp", tool(QStringLiteral("cp {in} {out}"), path), toolsCpu },
        { "file://", "tee | sha256sum", tool(QStringLiteral("tee {out} < {in} | sha256sum"), path),
          toolsCpu },
        { "file://", "orvy-backend", [&] { return timeBackend(backend, QStringLiteral("folder")); },
          backendCpu, true },
    };

    if (!only.isEmpty()) {
        const QByteArray wanted = only == u"file" ? "file://" : only.toLatin1();
        std::erase_if(contenders, [&](const Contender &c) { return wanted != c.source; });
        if (contenders.empty()) {
            fprintf(stderr, "--only takes http or file\n");
            return 2;
        }
    }
    const double megabytes = double(kFiles) * double(fileBytes) / (1024.0 * 1024.0);
    for (int round = 1; round <= rounds; ++round) {
        printf("round %d:", round);
        for (Contender &c : contenders) {
            const double cpuBefore = c.cpuSeconds();
            const double seconds = c.time();
            c.leastCpu = qMin(c.leastCpu, c.cpuSeconds() - cpuBefore);
            if (seconds < 0) {
                fprintf(stderr, "\n%s %s failed in round %d\n", c.source, c.name, round);
                return 1;
            }
            c.best = qMin(c.best, seconds);
            printf(" %s %s %.0f MB/s;", c.source, c.name, megabytes / seconds);
        }
        printf("\n");
        fflush(stdout);
    }

    printf("\nbest of %d, %.0f MB in %d files (orvy-backend: download, sha256 check and install)\n",
           rounds, megabytes, kFiles);
    printf("| source | reference | reference MB/s | orvy-backend MB/s | ratio | reference CPU s "
           "| orvy-backend CPU s |\n|---|---|---:|---:|---:|---:|---:|\n");
    for (const Contender &c : contenders) {
        if (c.ours)
            continue;
        const Contender &ours
            = *std::find_if(contenders.begin(), contenders.end(), [&](const Contender &o) {
                  return o.ours && QByteArray(o.source) == c.source;
              });
        printf("| %s | %s | %.0f | %.0f | %s | %.2f | %.2f |\n", c.source,
               markdownCell(c.name).constData(), megabytes / c.best, megabytes / ours.best,
               ratioCell(c.best / ours.best, targetRatio(c.source, c.name)).constData(), c.leastCpu,
               ours.leastCpu);
    }
    if (checkLimit) {
        // The whole download under the cap, from the request to the installed
        // model; the cap alone should decide it: size / cap, give or take the
        // start and the last piece.
        backend.post(QStringLiteral("/api/settings"),
                     QJsonObject { { QStringLiteral("downloadLimitKBps"), limitKBps } });
        const double seconds
            = timeBackend(backend, QStringLiteral("web"), QStringLiteral("limited"));
        backend.post(QStringLiteral("/api/settings"),
                     QJsonObject { { QStringLiteral("downloadLimitKBps"), 0 } });
        const double expected = double(limitedBytes) / (double(limitKBps) * 1024.0);
        const double least = expected * 11.0 / 12.0;
        const double most = expected * 13.5 / 12.0;
        printf("under a limit of %s KB/s: %.0f MB in %.2f s (target %.1f–%.1f s%s)\n",
               grouped(limitKBps).constData(), double(limitedBytes) / (1024.0 * 1024.0), seconds,
               least, most, seconds >= least && seconds <= most ? ", met" : ", NOT met");
    }
    const double memoryAtEnd = peakMemoryMB(backend.processId());
    printf("orvy-backend peak memory: %.0f MB after start, %.0f MB after downloading %.0f MB %d "
           "times\n",
           memoryAtStart, memoryAtEnd, megabytes, 2 * rounds);
    backend.terminate();
    return 0;
}
