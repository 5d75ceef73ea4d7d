#pragma once

class QAccessibleEvent;

namespace orvy {

// Hands an event to the screen readers. Everything this interface reports by
// itself (announcements, changed texts, selections, progress) goes through
// here, so it can be watched in one place.
void sendAccessibleEvent(QAccessibleEvent *event);

} // namespace orvy
