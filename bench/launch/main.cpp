// How soon a model's first frame is drawn after "Launch", against a browser's
// app window opening the same page, all in one run under a virtual X display.
// The launcher's click is one request to the backend (POST
// /api/models/<id>/launch); it is sent here directly, to two real backends:
// one that starts the model window program when asked (as before), and one
// that keeps a program started ahead, waiting for a page (the default). The
// browser runs as an app window (--app=file://…) on a profile of its own,
// used once unmeasured first so that the runs do not pay for making it.
//
// The model's page gets a small script that writes the moment of its first
// frame to the console (first_frame_probe.h); the figure is that moment less
// the moment the click was sent, or the browser was started.
#include "first_frame_probe.h"
#include "launch_milestones.h"
#include "support/backend_process.h"
#include "support/xvfb_display.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDateTime>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>
#include <QUrl>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <functional>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace orvy {
namespace {

const QString kModel = QStringLiteral("earth-rotation");
constexpr double kTargetMs = 600;
constexpr std::chrono::seconds kFrameTimeout { 60 };

double nowMs()
{
    return double(QDateTime::currentMSecsSinceEpoch());
}

double median(QList<double> values)
{
    if (values.isEmpty())
        return -1;
    std::sort(values.begin(), values.end());
    const qsizetype mid = values.size() / 2;
    return values.size() % 2 ? values[mid] : (values[mid - 1] + values[mid]) / 2;
}

QByteArray readProcFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Our own descendants that were handed to us (we are their subreaper): the
// model window programs, whatever started them. Each is ended by its id.
QList<qint64> childrenNamed(const QByteArray &name)
{
    QList<qint64> out;
    const QByteArray self = QByteArray::number(qint64(::getpid()));
    for (const QString &entry : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs)) {
        bool numeric = false;
        const qint64 pid = entry.toLongLong(&numeric);
        if (!numeric)
            continue;
        const QByteArray stat = readProcFile(QStringLiteral("/proc/%1/stat").arg(pid));
        const qsizetype open = stat.indexOf('('), close = stat.lastIndexOf(')');
        if (open < 0 || close < 0 || stat.mid(open + 1, close - open - 1) != name)
            continue;
        const QList<QByteArray> rest = stat.mid(close + 2).split(' ');
        if (rest.value(1) == self)
            out << pid;
    }
    return out;
}

// Every process below `pid` (its engine's helpers), and itself.
QList<qint64> treeOf(qint64 pid)
{
    QList<qint64> tree { pid };
    for (qsizetype i = 0; i < tree.size(); ++i) {
        const QByteArray children
            = readProcFile(QStringLiteral("/proc/%1/task/%1/children").arg(tree[i]));
        for (const QByteArray &child : children.simplified().split(' ')) {
            if (!child.isEmpty())
                tree << child.toLongLong();
        }
    }
    return tree;
}

// Resident and proportional memory of a process tree, in MB.
QPair<double, double> treeMemoryMb(qint64 pid)
{
    double rss = 0, pss = 0;
    for (qint64 member : treeOf(pid)) {
        for (const QByteArray &line :
             readProcFile(QStringLiteral("/proc/%1/smaps_rollup").arg(member)).split('\n')) {
            const QList<QByteArray> parts = line.simplified().split(' ');
            if (parts.size() >= 2 && parts[0] == "Rss:")
                rss += parts[1].toDouble() / 1024;
            else if (parts.size() >= 2 && parts[0] == "Pss:")
                pss += parts[1].toDouble() / 1024;
        }
    }
    return { rss, pss };
}

void endProcess(qint64 pid)
{
    ::kill(pid_t(pid), SIGTERM);
    QDeadlineTimer gone(5000);
    while (!gone.hasExpired() && QFile::exists(QStringLiteral("/proc/%1").arg(pid))) {
        ::waitpid(pid_t(pid), nullptr, WNOHANG);
        QThread::msleep(20);
    }
    if (QFile::exists(QStringLiteral("/proc/%1").arg(pid)))
        ::kill(pid_t(pid), SIGKILL);
    ::waitpid(pid_t(pid), nullptr, 0);
}

// Waits until `output` holds more first frames than `known`; the newest one.
double awaitFirstFrame(const std::function<QByteArray()> &output, qsizetype known)
{
    const QDeadlineTimer deadline(kFrameTimeout);
    while (!deadline.hasExpired()) {
        QCoreApplication::processEvents();
        const QList<double> moments = firstFrameMoments(output());
        if (moments.size() > known)
            return moments.last();
        QThread::msleep(5);
    }
    return -1;
}

struct LaunchingBackend
{
    BackendProcess process;
    QString label;
};

bool startBackend(LaunchingBackend &backend, const QString &display, bool warm)
{
    const QString bin = QStringLiteral(ORVY_BIN_DIR);
    if (!copyModelWithProbe(bin + QStringLiteral("/samples/model/") + kModel,
                            backend.process.dataRoot() + QStringLiteral("/model/") + kModel,
                            QStringLiteral("index.html")))
        return false;
    QProcessEnvironment env;
    env.insert(QStringLiteral("ORVY_BACKEND_MODEL_HOST"), bin + QStringLiteral("/orvy-model-host"));
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    env.insert(QStringLiteral("DISPLAY"), display);
    env.insert(QStringLiteral("ORVY_STARTUP_TRACE"), QStringLiteral("1"));
    // The program started ahead comes with the backend's own pause.
    if (!warm)
        env.insert(QStringLiteral("ORVY_BACKEND_MODEL_HOST_WARM_MS"), QStringLiteral("off"));
    return backend.process.start(env);
}

// The program waiting for a page, once one is: its process id, or 0.
qint64 waitingProgram(BackendProcess &b)
{
    const QDeadlineTimer deadline(kFrameTimeout);
    while (!deadline.hasExpired()) {
        QCoreApplication::processEvents();
        const QByteArray out = b.outputSoFar();
        const qint64 ready = newestPidOf(out, "ready");
        if (ready != 0 && !out.contains("orvy-model-host page " + QByteArray::number(ready) + ' '))
            return ready;
        QThread::msleep(20);
    }
    return 0;
}

// The moments of one launch, in ms after the click, by event.
using Phases = QMap<QByteArray, double>;

// One launch through the backend: the ms from the click to the first frame;
// `phases` receives the window program's milestones on the way.
double launchOnce(LaunchingBackend &backend, bool warm, Phases *phases, QString *error)
{
    BackendProcess &b = backend.process;
    // The launcher has been idle since its last launch: a program is waiting.
    const qint64 waiting = warm ? waitingProgram(b) : 0;
    if (warm && waiting == 0) {
        *error = QStringLiteral("no model window program came up to wait");
        return -1;
    }
    const qsizetype known = firstFrameMoments(b.outputSoFar()).size();
    const qsizetype traced = b.outputSoFar().size();
    const double clicked = nowMs();
    const HttpResult reply
        = b.post(QStringLiteral("/api/models/") + kModel + QStringLiteral("/launch"));
    if (reply.status != 200) {
        *error
            = QStringLiteral("launch: %1 %2").arg(reply.status).arg(QString::fromUtf8(reply.body));
        return -1;
    }
    const double frame = awaitFirstFrame([&b] { return b.outputSoFar(); }, known);
    const LaunchMilestones milestones = launchMilestones(b.outputSoFar().mid(traced));
    for (auto it = milestones.moments.cbegin(); it != milestones.moments.cend(); ++it)
        phases->insert(it.key(), it.value() - clicked);
    const QMap<QByteArray, double> page = pageMoments(b.outputSoFar().mid(traced));
    for (auto it = page.cbegin(); it != page.cend(); ++it)
        phases->insert(it.key(), it.value() - clicked);
    // The window that showed the model goes; a waiting one (of either
    // backend) stays.
    if (milestones.pid != 0 && childrenNamed("orvy-model-host").contains(milestones.pid))
        endProcess(milestones.pid);
    if (warm && milestones.pid != waiting)
        std::fprintf(stderr, "the waiting program was not used: another one showed the model\n");
    if (frame < 0) {
        *error = QStringLiteral("no first frame from the model window");
        return -1;
    }
    return frame - clicked;
}

// The browser opening the same page as an app window, on its own profile.
double browserOnce(const QString &browser, const QString &profile, const QString &display,
                   const QString &page, QString *error)
{
    QProcess process;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("DISPLAY"), display);
    env.remove(QStringLiteral("WAYLAND_DISPLAY"));
    process.setProcessEnvironment(env);
    process.setProcessChannelMode(QProcess::MergedChannels);
    QStringList arguments {
        QStringLiteral("--app=") + page,           QStringLiteral("--user-data-dir=") + profile,
        QStringLiteral("--no-first-run"),          QStringLiteral("--no-default-browser-check"),
        QStringLiteral("--password-store=basic"),  QStringLiteral("--window-size=1280,800"),
        QStringLiteral("--enable-logging=stderr"), QStringLiteral("--allow-file-access-from-files")
    };
    if (::geteuid() == 0)
        arguments << QStringLiteral("--no-sandbox");
    QByteArray output;
    const double started = nowMs();
    process.start(browser, arguments);
    const double frame = awaitFirstFrame(
        [&process, &output] {
            output += process.readAll();
            return output;
        },
        0);
    process.terminate();
    if (!process.waitForFinished(10000)) {
        process.kill();
        process.waitForFinished(10000);
    }
    if (frame < 0) {
        *error = QStringLiteral("no first frame from %1: %2")
                     .arg(browser, QString::fromUtf8(output.right(1500)));
        return -1;
    }
    return frame - started;
}

QString ms(double value)
{
    return value < 0 ? QStringLiteral("-") : QStringLiteral("%1 ms").arg(value, 0, 'f', 0);
}

QString loadAverage()
{
    const QList<QByteArray> parts = readProcFile(QStringLiteral("/proc/loadavg")).split(' ');
    return QString::fromLatin1(parts.mid(0, 3).join(' '));
}

int run(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    qputenv("ORVY_BIN_DIR", ORVY_BIN_DIR);
    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("A model's first frame after Launch, against a browser's app window"));
    parser.addHelpOption();
    QCommandLineOption runsOption(QStringLiteral("runs"),
                                  QStringLiteral("Measured launches of each kind (5)."),
                                  QStringLiteral("n"), QStringLiteral("5"));
    QCommandLineOption browserOption(QStringLiteral("browser"),
                                     QStringLiteral("The browser (chromium)."),
                                     QStringLiteral("program"), QStringLiteral("chromium"));
    parser.addOptions({ runsOption, browserOption });
    parser.process(app);
    const int runs = qMax(1, parser.value(runsOption).toInt());
    const QString browser = QStandardPaths::findExecutable(parser.value(browserOption));
    if (browser.isEmpty()) {
        std::fprintf(stderr, "bench_launch: no %s (scripts/bench-packages.txt)\n",
                     qPrintable(parser.value(browserOption)));
        return 1;
    }
    // The model window programs are started detached; as their subreaper we
    // can find them and end them after each launch.
    ::prctl(PR_SET_CHILD_SUBREAPER, 1);

    XvfbDisplay display;
    if (!display.start()) {
        std::fprintf(stderr, "bench_launch: %s\n", qPrintable(display.error()));
        return 1;
    }
    LaunchingBackend cold { {}, QStringLiteral("ORVY, program started on Launch") };
    LaunchingBackend warm { {}, QStringLiteral("ORVY, program started ahead") };
    if (!startBackend(cold, display.name(), false) || !startBackend(warm, display.name(), true)) {
        std::fprintf(stderr, "bench_launch: a backend did not start:\n%s\n%s\n",
                     cold.process.output().constData(), warm.process.output().constData());
        return 1;
    }
    QTemporaryDir profile;
    const QString page = QUrl::fromLocalFile(cold.process.dataRoot() + QStringLiteral("/model/")
                                             + kModel + QStringLiteral("/index.html"))
                             .toString()
        + QStringLiteral("?fps=60&lang=zh-CN");

    const QString loadBefore = loadAverage();
    std::printf("bench_launch: %d launches of each kind on %s, model %s\n", runs,
                qPrintable(display.name()), qPrintable(kModel));
    std::fflush(stdout);
    QList<double> browserMs, coldMs, warmMs;
    QMap<QByteArray, QList<double>> coldPhases, warmPhases;
    QString error;
    // One unmeasured round first: the browser makes its profile, the file
    // cache fills. Then the three take turns.
    for (int round = 0; round <= runs; ++round) {
        const double b = browserOnce(browser, profile.path(), display.name(), page, &error);
        Phases coldRound, warmRound;
        const double c = b < 0 ? -1 : launchOnce(cold, false, &coldRound, &error);
        // The backend keeps a program waiting only once a model has been
        // launched, so its unmeasured first launch starts one of its own.
        const double w = c < 0 ? -1 : launchOnce(warm, round > 0, &warmRound, &error);
        if (w < 0) {
            std::fprintf(stderr, "bench_launch: %s\n", qPrintable(error));
            return 1;
        }
        if (round > 0) {
            browserMs << b;
            coldMs << c;
            warmMs << w;
            for (auto it = coldRound.cbegin(); it != coldRound.cend(); ++it)
                coldPhases[it.key()] << it.value();
            for (auto it = warmRound.cbegin(); it != warmRound.cend(); ++it)
                warmPhases[it.key()] << it.value();
        }
        std::fprintf(stderr, "round %d of %d: browser %.0f, on Launch %.0f, ahead %.0f ms\n", round,
                     runs, b, c, w);
    }

    // What keeping a program ready costs while nothing is launched.
    QPair<double, double> waitingMemory { -1, -1 };
    if (const qint64 waiting = waitingProgram(warm.process)) {
        QThread::sleep(2); // let it settle; this is a measurement, not a test
        waitingMemory = treeMemoryMb(waiting);
    }
    for (qint64 pid : childrenNamed("orvy-model-host"))
        endProcess(pid);

    const double reference = median(browserMs);
    std::printf("\nmachine load (1, 5, 15 min): %s before, %s after\n\n", qPrintable(loadBefore),
                qPrintable(loadAverage()));
    std::printf("%-40s %12s %12s %12s %10s\n", "first frame after Launch (median)", "median", "min",
                "max", "/ browser");
    const auto row = [reference](const char *label, const QList<double> &values) {
        const double m = median(values);
        std::printf("%-40s %12s %12s %12s %9.2fx\n", label, qPrintable(ms(m)),
                    qPrintable(ms(*std::min_element(values.begin(), values.end()))),
                    qPrintable(ms(*std::max_element(values.begin(), values.end()))),
                    reference > 0 ? m / reference : 0.0);
    };
    row("browser app window (same page)", browserMs);
    row(qPrintable(cold.label), coldMs);
    row(qPrintable(warm.label), warmMs);
    std::printf("target: the model's first frame within %.0f ms of Launch (median of %d): "
                "%s ms, %s\n",
                kTargetMs, runs, qPrintable(QString::number(median(warmMs), 'f', 0)),
                median(warmMs) <= kTargetMs ? "met" : "NOT met");
    // Where the time goes: each milestone of the window program, after Launch.
    std::printf("\n%-40s %12s %12s\n", "window program's milestones (median)", "on Launch",
                "ahead");
    for (const QByteArray &event : launchEventOrder()) {
        if (coldPhases.contains(event) || warmPhases.contains(event))
            std::printf(
                "%-40s %12s %12s\n", event.constData(),
                qPrintable(ms(coldPhases.contains(event) ? median(coldPhases[event]) : -1)),
                qPrintable(ms(warmPhases.contains(event) ? median(warmPhases[event]) : -1)));
    }
    std::printf("%-40s %12s %12s\n\n", "first frame", qPrintable(ms(median(coldMs))),
                qPrintable(ms(median(warmMs))));
    std::printf("the waiting program (with its engine's helper processes): %.0f MB resident, "
                "%.0f MB proportional\n",
                waitingMemory.first, waitingMemory.second);
    return 0;
}

} // namespace
} // namespace orvy

int main(int argc, char *argv[])
{
    return orvy::run(argc, argv);
}
