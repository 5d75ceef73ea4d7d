#include "pages/courseware/courseware_progress_line.h"

#include "core/palette.h"

#include <QPainter>

#include <algorithm>

namespace orvy {

CoursewareProgressLine::CoursewareProgressLine(QWidget *parent)
    : QWidget(parent)
{
    setFixedHeight(kHeight);
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void CoursewareProgressLine::setValue(double value)
{
    value = std::clamp(value, 0.0, 1.0);
    if (value == m_value)
        return;
    m_value = value;
    update();
}

void CoursewareProgressLine::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), OrvyColors::accentSoft());
    painter.fillRect(QRectF(0, 0, width() * m_value, height()), OrvyColors::accent());
}

} // namespace orvy
