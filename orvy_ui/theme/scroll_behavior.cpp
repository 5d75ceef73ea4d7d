/*
 * Turns on touch scrolling for a scroll area's viewport with overshoot disabled, and marks the
 * area with a dynamic property so that it is set up once.
 */
#include "theme/scroll_behavior.h"

#include <QAbstractScrollArea>
#include <QScroller>
#include <QScrollerProperties>

namespace orvy {

namespace {
constexpr const char *kAppliedProperty = "orvyScrollBehavior";
}

void OrvyScrollBehavior::apply(QAbstractScrollArea *area)
{
    if (!area || isApplied(area))
        return;
    // The mark lives on the area itself, so an area that is polished again returns early at the
    // check above.
    area->setProperty(kAppliedProperty, true);
    QWidget *viewport = area->viewport();
    QScroller::grabGesture(viewport, QScroller::TouchGesture);
    QScroller *scroller = QScroller::scroller(viewport);
    QScrollerProperties properties = scroller->scrollerProperties();
    // The policy rules out overshoot on both axes; the zero factors also leave no drag or fling
    // distance past an end.
    const QVariant off = QVariant::fromValue(QScrollerProperties::OvershootAlwaysOff);
    properties.setScrollMetric(QScrollerProperties::HorizontalOvershootPolicy, off);
    properties.setScrollMetric(QScrollerProperties::VerticalOvershootPolicy, off);
    properties.setScrollMetric(QScrollerProperties::OvershootDragResistanceFactor, 0.0);
    properties.setScrollMetric(QScrollerProperties::OvershootDragDistanceFactor, 0.0);
    properties.setScrollMetric(QScrollerProperties::OvershootScrollDistanceFactor, 0.0);
    scroller->setScrollerProperties(properties);
}

bool OrvyScrollBehavior::isApplied(const QAbstractScrollArea *area)
{
    return area && area->property(kAppliedProperty).toBool();
}

} // namespace orvy
