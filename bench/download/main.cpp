// Measures how fast orvy-backend downloads a model against the ordinary tools
// doing the same work on the same files in the same run, best of several rounds
// each, for an HTTP source (a local server) and a file:// source:
//   http:   curl to disk, and curl | tee | sha256sum (saves and checks, as we do)
//   folder: cp, and tee | sha256sum (the same for a copy)
// CPU seconds (user and system, the least of the rounds) are reported beside the
// speeds: on a busy machine they say more than the clock does.
// It also reports the backend's peak memory, which must not grow with the size
// of what it downloads.
//
//   bench_download [--megabytes 256] [--rounds 5]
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

double timeBackend(BackendProcess &backend, const QString &sourceId)
{
    QElapsedTimer clock;
    clock.start();
    const HttpResult started
        = backend.post(QStringLiteral("/api/download"),
                       QJsonObject { { QStringLiteral("sourceId"), sourceId },
                                     { QStringLiteral("modelId"), QStringLiteral("bench") } });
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
    backend.del(QStringLiteral("/api/models/bench"));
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
    options.process(app);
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
        printf("| %s | %s | %.0f | %.0f | %.2f | %.2f | %.2f |\n", c.source,
               markdownCell(c.name).constData(), megabytes / c.best, megabytes / ours.best,
               c.best / ours.best, c.leastCpu, ours.leastCpu);
    }
    const double memoryAtEnd = peakMemoryMB(backend.processId());
    printf("orvy-backend peak memory: %.0f MB after start, %.0f MB after downloading %.0f MB %d "
           "times\n",
           memoryAtStart, memoryAtEnd, megabytes, 2 * rounds);
    backend.terminate();
    return 0;
}
