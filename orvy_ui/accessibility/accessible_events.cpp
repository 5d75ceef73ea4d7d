/*
 * Each event goes first to the single process-wide observer, when one is set, and then on to Qt in
 * the same call.
 */
#include "accessibility/accessible_events.h"

#include "accessibility/accessible_events_p.h"

#include <QAccessible>

namespace orvy {

namespace {
AccessibleEventObserver s_observer = nullptr;
}

void setAccessibleEventObserver(AccessibleEventObserver observer)
{
    s_observer = observer;
}

void sendAccessibleEvent(QAccessibleEvent *event)
{
    if (s_observer)
        s_observer(event);
    QAccessible::updateAccessibility(event);
}

} // namespace orvy
