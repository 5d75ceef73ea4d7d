/*
 * Raises an alert for a widget, either at once or on each later show through an event filter
 * parented to the widget. A property on the widget marks it as watched, so asking twice still
 * gives one alert per show.
 */
#include "accessibility/announce.h"

#include "accessibility/accessible_events.h"

#include <QAccessible>
#include <QEvent>
#include <QObject>
#include <QWidget>

namespace orvy {

namespace {

constexpr const char *kAnnouncedProperty = "orvyAnnouncedWhenShown";

class AnnounceOnShow : public QObject
{
public:
    explicit AnnounceOnShow(QWidget *widget)
        : QObject(widget)
    {
        widget->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // A window coming back from the task bar shows its children again
        // (spontaneously); that is no news.
        if (event->type() == QEvent::Show && !event->spontaneous() && watched == parent())
            announce(static_cast<QWidget *>(watched));
        return QObject::eventFilter(watched, event);
    }
};

} // namespace

void announce(QWidget *widget)
{
    if (!widget)
        return;
    // The event can live on the stack because Qt handles it before the call returns.
    QAccessibleEvent alert(widget, QAccessible::Alert);
    sendAccessibleEvent(&alert);
}

void announceWhenShown(QWidget *widget)
{
    if (!widget || widget->property(kAnnouncedProperty).toBool())
        return;
    widget->setProperty(kAnnouncedProperty, true);
    // The widget is the filter's parent and deletes it, so no pointer is kept.
    new AnnounceOnShow(widget);
}

} // namespace orvy
