#pragma once

#include <QByteArray>
#include <QList>
#include <QMap>

namespace orvy {

// The model window program's trace lines (ORVY_STARTUP_TRACE):
//   orvy-model-host <event> <pid> <ms since the epoch>
// The program that was handed a page or started with one in `output` (0 when
// none was), and the first moment of each of its events.
struct LaunchMilestones
{
    qint64 pid = 0;
    QMap<QByteArray, double> moments;
};
LaunchMilestones launchMilestones(const QByteArray &output);

// The process id in the newest "orvy-model-host <event> <pid> ..." line of
// `output`, or 0.
qint64 newestPidOf(const QByteArray &output, const QByteArray &event);

// The events in the order a launch passes them, for printing.
QList<QByteArray> launchEventOrder();

} // namespace orvy
