/*
 * Asks the event dispatcher which objects have timers registered and describes each as a line of
 * text.
 */
#include "support/timer_census.h"

#include <QAbstractEventDispatcher>
#include <QObject>

namespace orvy {

namespace OrvyTest {

QStringList objectsWithTimers(const QList<QObject *> &objects)
{
    QStringList out;
    for (QObject *object : objects) {
        // The dispatcher is the one of the calling thread, so timers running in other threads do
        // not show.
        if (!QAbstractEventDispatcher::instance()->registeredTimers(object).isEmpty())
            out << QStringLiteral("%1 \"%2\" (parent %3)")
                       .arg(QString::fromLatin1(object->metaObject()->className()),
                            object->objectName(),
                            object->parent()
                                ? QString::fromLatin1(object->parent()->metaObject()->className())
                                : QStringLiteral("none"));
    }
    return out;
}

QStringList pendingSingleShotTimers()
{
    QAbstractEventDispatcher *dispatcher = QAbstractEventDispatcher::instance();
    // Only direct children of the dispatcher are examined; a thread without a dispatcher gives an
    // empty list.
    return dispatcher ? objectsWithTimers(dispatcher->children()) : QStringList();
}

} // namespace OrvyTest

} // namespace orvy
