/*
 * Draws one stored fraction from 0 to 1 as a bar and reports it to screen readers as a percentage:
 * setValue stores it, and both paintEvent and the accessible object read it back.
 */
#include "pages/courseware/courseware_progress_line.h"

#include "accessibility/accessible_factory.h"
#include "accessibility/progress_accessible.h"
#include "core/palette.h"

#include <QPainter>

#include <algorithm>

namespace orvy {

namespace {

// Readers hear the page load as a progress bar from 0 to 100.
QAccessibleInterface *makeProgressAccessible(QWidget *widget)
{
    auto *line = static_cast<CoursewareProgressLine *>(widget);
    // The value is read each time the function is called, not when the object is made: 0.426 is
    // reported as 42.6 with the text "43%".
    return new orvy::ProgressAccessible(line, [line] {
        orvy::ProgressState state;
        state.maximum = 100;
        state.value = line->value() * 100;
        state.valueText = QString::number(qRound(state.value)) + QLatin1Char('%');
        return state;
    });
}
const orvy::AccessibleRegistration kAccessible { CoursewareProgressLine::staticMetaObject,
                                                 makeProgressAccessible };

} // namespace

CoursewareProgressLine::CoursewareProgressLine(QWidget *parent)
    : QWidget(parent)
{
    setFixedHeight(kHeight);
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void CoursewareProgressLine::setValue(double value)
{
    value = std::clamp(value, 0.0, 1.0);
    // Compared after clamping, so 1.2 following 1.0 neither repaints nor notifies readers again.
    if (value == m_value)
        return;
    // Stored before the notification, so a reader that asks back gets the new value.
    m_value = value;
    update();
    orvy::notifyProgressChanged(this, value * 100);
}

void CoursewareProgressLine::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), OrvyColors::accentSoft());
    painter.fillRect(QRectF(0, 0, width() * m_value, height()), OrvyColors::accent());
}

} // namespace orvy
