#pragma once

#include <QList>
#include <QStringList>

class QObject;

namespace orvy {

namespace OrvyTest {

// Of `objects`, those with a timer registered now, each as
// `Class "objectName" (parent Class)`; empty when none waits on a timer.
QStringList objectsWithTimers(const QList<QObject *> &objects);

// The timers of the main thread that belong to no object of the program: the
// ones QTimer::singleShot starts for a slot or a lambda. They hang under the
// event dispatcher and fire even when their context object has gone.
QStringList pendingSingleShotTimers();

} // namespace OrvyTest

} // namespace orvy
