#pragma once

// For tests only: Qt drops accessible events unless a platform bridge is
// active, which the headless platform never is; an observer sees them first.

class QAccessibleEvent;

namespace orvy {

using AccessibleEventObserver = void (*)(QAccessibleEvent *event);

// One observer at a time; null removes it.
void setAccessibleEventObserver(AccessibleEventObserver observer);

} // namespace orvy
