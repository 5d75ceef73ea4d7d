#pragma once

class QWidget;

namespace orvy {

// Tells screen readers that `widget` (a notice, an error) has just appeared and
// should be read out now, not only drawn. Qt already reports every widget that
// is shown; this adds the alert that a message box raises, which the platforms
// that read alerts out speak at once. On Linux a reader speaks a notification
// or alert the moment it becomes showing, so the role does the rest there.
void announce(QWidget *widget);

// Announces `widget` every time it is shown, for as long as it lives.
void announceWhenShown(QWidget *widget);

} // namespace orvy
