/*
 * Turns captured trace text into the timings of one launch. traceLines() parses the text afresh
 * for each call; launchMilestones() searches the result forward for the process that got a page,
 * and newestPidOf() searches it backward.
 */
#include "launch_milestones.h"

namespace orvy {

namespace {

struct TraceLine
{
    QByteArray event;
    qint64 pid = 0;
    double ms = -1;
};

QList<TraceLine> traceLines(const QByteArray &output)
{
    QList<TraceLine> out;
    for (const QByteArray &line : output.split('\n')) {
        const qsizetype at = line.indexOf("orvy-model-host ");
        if (at < 0)
            continue;
        // Text before the marker is dropped: "x orvy-model-host ready 42 1000.5" gives ready, 42
        // and 1000.5. A line without a time is kept with 0.
        const QList<QByteArray> parts = line.mid(at).simplified().split(' ');
        if (parts.size() < 3)
            continue;
        out.append({ parts[1], parts[2].toLongLong(), parts.value(3).toDouble() });
    }
    return out;
}

} // namespace

LaunchMilestones launchMilestones(const QByteArray &output)
{
    const QList<TraceLine> lines = traceLines(output);
    LaunchMilestones out;
    for (const TraceLine &line : lines) {
        if (line.event == "handed" || line.event == "page") {
            out.pid = line.pid;
            break;
        }
    }
    // A second pass is needed because events such as "started" can come before the line that
    // identifies the process.
    for (const TraceLine &line : lines) {
        if (out.pid != 0 && line.pid == out.pid && !out.moments.contains(line.event))
            out.moments.insert(line.event, line.ms);
    }
    return out;
}

qint64 newestPidOf(const QByteArray &output, const QByteArray &event)
{
    const QList<TraceLine> lines = traceLines(output);
    for (auto it = lines.crbegin(); it != lines.crend(); ++it) {
        if (it->event == event)
            return it->pid;
    }
    return 0;
}

QList<QByteArray> launchEventOrder()
{
    return { "started",      "ready",        "handed",           "shown",        "page", "exposed",
             "load-started", "page-parsing", "page-scripts-run", "load-finished" };
}

} // namespace orvy
