#pragma once

#include <QMap>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

#include <chrono>

namespace orvy {

// What one start of a program showed.
struct TracedRunResult
{
    QString error; // empty when the run reached its last milestone
    QMap<QString, double> milestoneMs; // milestone → ms from the start of the process
    double peakMb = 0; // largest resident set over the whole run
    double settledMb = 0; // resident set once it stopped changing
    qint64 idleWakeUps = -1; // the main thread's context switches over the idle window
};

// How one run is watched after its last milestone.
struct TracedRunPlan
{
    QString program;
    QStringList arguments;
    QProcessEnvironment environment;
    QString lastMilestone;
    std::chrono::milliseconds idleWindow { 3000 };
};

// Starts the program with the trace on, waits for its last milestone, lets its
// memory settle, counts the main thread's wake-ups while nothing happens, and
// ends it. The program writes its milestones to standard error (see
// StartupTrace); they are read from a file so that a chatty program never
// blocks on a full pipe.
TracedRunResult runTraced(const TracedRunPlan &plan);

} // namespace orvy
