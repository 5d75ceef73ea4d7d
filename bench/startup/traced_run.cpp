/*
 * Runs one program from launch to shutdown and measures its startup times, memory and idle
 * wake-ups. The child's standard error goes to a temporary log, which is polled until the last
 * milestone appears; its /proc status is then sampled for memory and for context switches over a
 * quiet window. The /proc figures can be read only while the child lives, so stopping it comes
 * last. A run that fails before the last milestone returns with an error and the other result
 * fields at their defaults.
 */
#include "traced_run.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryFile>
#include <QThread>

#include <algorithm>

namespace orvy {

namespace {

constexpr std::chrono::milliseconds kMilestoneTimeout { 60000 };
constexpr std::chrono::milliseconds kSampleEvery { 100 };
constexpr int kSettleSamples = 10; // a second without change
constexpr double kSettleToleranceMb = 0.5;
constexpr std::chrono::milliseconds kSettleTimeout { 8000 };

// Milestone stamps have this clock's start value subtracted from them, so the traced program must
// stamp with the same monotonic clock, in nanoseconds.
qint64 nowNs()
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// A "Name:   value kB" field of a /proc status file, in MB; -1 when absent.
double statusFieldMb(const QByteArray &status, const QByteArray &field)
{
    for (const QByteArray &line : status.split('\n')) {
        // The colon keeps a field from matching a longer name that begins the same way.
        if (line.startsWith(field + ':')) {
            // simplified() folds tabs and padding, so "VmRSS:   20480 kB" leaves 20480 and kB, and
            // gives 20.0 MB.
            const QList<QByteArray> parts = line.mid(field.size() + 1).simplified().split(' ');
            return parts.value(0).toDouble() / 1024.0;
        }
    }
    return -1;
}

qint64 statusFieldCount(const QByteArray &status, const QByteArray &field)
{
    for (const QByteArray &line : status.split('\n')) {
        if (line.startsWith(field + ':'))
            return line.mid(field.size() + 1).trimmed().toLongLong();
    }
    return -1;
}

QByteArray readProcFile(const QString &path)
{
    QFile file(path);
    // An unreadable file gives empty text, which the parsers turn into -1 or an empty map.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Both kinds of context switch of the main thread (whose id is the process's):
// each is one time it went to sleep or was taken off the processor.
qint64 mainThreadSwitches(qint64 pid)
{
    const QByteArray status = readProcFile(QStringLiteral("/proc/%1/task/%1/status").arg(pid));
    const qint64 voluntary = statusFieldCount(status, "voluntary_ctxt_switches");
    const qint64 forced = statusFieldCount(status, "nonvoluntary_ctxt_switches");
    return voluntary < 0 || forced < 0 ? -1 : voluntary + forced;
}

// Milestone lines written so far: "orvy-startup <name> <ns>".
QMap<QString, qint64> readMilestones(const QString &path)
{
    QMap<QString, qint64> stamps;
    const QByteArray text = readProcFile(path);
    for (const QByteArray &line : text.split('\n')) {
        const QList<QByteArray> parts = line.trimmed().split(' ');
        // Other output in the log fails this test and is skipped; a milestone written twice keeps
        // its later stamp.
        if (parts.size() == 3 && parts[0] == "orvy-startup")
            stamps.insert(QString::fromLatin1(parts[1]), parts[2].toLongLong());
    }
    return stamps;
}

void stop(QProcess &process)
{
    if (process.state() == QProcess::NotRunning)
        return;
    process.terminate();
    if (!process.waitForFinished(10000)) {
        process.kill();
        process.waitForFinished(10000);
    }
}

} // namespace

TracedRunResult runTraced(const TracedRunPlan &plan)
{
    TracedRunResult result;
    QTemporaryFile log;
    if (!log.open()) {
        result.error = QStringLiteral("cannot make a log file");
        return result;
    }
    // Closing keeps the file on disk until log is destroyed, so the child can write to it by name.
    log.close();

    QProcess process;
    process.setProcessEnvironment(plan.environment);
    process.setStandardOutputFile(QProcess::nullDevice());
    process.setStandardErrorFile(log.fileName());
    // Taken before start(), so milestone times include creating the process.
    const qint64 startNs = nowNs();
    process.start(plan.program, plan.arguments);
    if (!process.waitForStarted(30000)) {
        result.error = process.errorString();
        return result;
    }
    const qint64 pid = process.processId();
    const QString statusPath = QStringLiteral("/proc/%1/status").arg(pid);

    // The stamps are in the log, so how soon the end is noticed does not matter.
    QMap<QString, qint64> stamps;
    const QDeadlineTimer milestoneDeadline(kMilestoneTimeout);
    while (!stamps.contains(plan.lastMilestone)) {
        if (process.state() == QProcess::NotRunning || milestoneDeadline.hasExpired()) {
            result.error
                = QStringLiteral("no '%1' from %2: %3")
                      .arg(plan.lastMilestone, plan.program,
                           QString::fromLocal8Bit(readProcFile(log.fileName()).right(2000)));
            stop(process);
            return result;
        }
        QThread::msleep(20);
        stamps = readMilestones(log.fileName());
    }
    // With a start at 5,000,000,000 ns, a stamp of 5,120,000,000 becomes 120 ms.
    for (auto it = stamps.cbegin(); it != stamps.cend(); ++it)
        result.milestoneMs.insert(it.key(), double(it.value() - startNs) / 1e6);

    // Settled: the resident set stays within a small band for a second.
    QList<double> samples;
    const QDeadlineTimer settleDeadline(kSettleTimeout);
    while (!settleDeadline.hasExpired()) {
        samples.append(statusFieldMb(readProcFile(statusPath), "VmRSS"));
        // No verdict before ten samples; then only the latest ten count, so a spread of 80.0 to
        // 80.4 MB ends the wait and 80.0 to 80.6 does not.
        if (samples.size() >= kSettleSamples) {
            const auto recent = samples.mid(samples.size() - kSettleSamples);
            const auto [low, high] = std::minmax_element(recent.cbegin(), recent.cend());
            if (*high - *low <= kSettleToleranceMb)
                break;
        }
        QThread::msleep(kSampleEvery.count());
    }
    // After a timeout this is simply the latest reading, settled or not.
    result.settledMb = samples.isEmpty() ? -1 : samples.last();

    const qint64 before = mainThreadSwitches(pid);
    QThread::msleep(plan.idleWindow.count());
    const qint64 after = mainThreadSwitches(pid);
    // Readings of 340 and 352 give 12; a missing reading gives -1 rather than a false difference.
    result.idleWakeUps = before < 0 || after < 0 ? -1 : after - before;
    // The kernel keeps this peak itself, so one reading covers the run so far, but it must come
    // before stop().
    result.peakMb = statusFieldMb(readProcFile(statusPath), "VmHWM");

    if (process.state() == QProcess::NotRunning)
        result.error = QStringLiteral("%1 ended on its own while idle").arg(plan.program);
    stop(process);
    return result;
}

} // namespace orvy
