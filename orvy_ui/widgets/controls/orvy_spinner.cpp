/*
 * Paints a turning arc whose shape depends only on the elapsed time, so late or dropped ticks make
 * it jump but never slow down. The timer merely asks for repaints and runs between show and hide;
 * the clock runs on from construction.
 */
#include "widgets/controls/orvy_spinner.h"

#include <QPainter>

#include <cmath>

namespace orvy {

OrvySpinner::OrvySpinner(QWidget *parent, int size, qreal stroke, const OrvyColorRef &colour)
    : QWidget(parent)
    , m_size(size)
    , m_stroke(stroke)
    , m_colour(colour)
{
    setFixedSize(size, size);
    setAttribute(Qt::WA_TranslucentBackground);
    m_timer.setInterval(16);
    connect(&m_timer, &QTimer::timeout, this, qOverload<>(&QWidget::update));
    m_clock.start();
}

void OrvySpinner::paintArc(QPainter &painter, const QRectF &box, qreal stroke, const QColor &colour,
                           qint64 elapsedMs)
{
    // One turn every 1.4 s; the arc grows and shrinks between 30° and 270°
    // every 1.3 s, which reads as the usual material "busy" motion.
    const qreal t = elapsedMs / 1000.0;
    // At 0 ms the sweep is 30°; at 650 ms, half its period, the cosine is -1 and the sweep 270°,
    // with the rotation at about 167°.
    const qreal rotation = std::fmod(t / 1.4, 1.0) * 360.0;
    const qreal sweep = 30.0 + 240.0 * (0.5 - 0.5 * std::cos(t / 1.3 * 2 * M_PI));
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    QPen pen(colour, stroke, Qt::SolidLine, Qt::RoundCap);
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    // Half the stroke lies outside the arc's path, so the path moves inward by that much to stay
    // within the box.
    const QRectF arcBox = box.adjusted(stroke / 2, stroke / 2, -stroke / 2, -stroke / 2);
    // Qt takes sixteenths of a degree, counter-clockwise, so the minus signs make the arc turn and
    // extend clockwise from the top.
    painter.drawArc(arcBox, static_cast<int>((90.0 - rotation) * 16),
                    static_cast<int>(-sweep * 16));
    painter.restore();
}

void OrvySpinner::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    paintArc(painter, QRectF(rect()), m_stroke, m_colour.resolve(), m_clock.elapsed());
}

void OrvySpinner::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    m_timer.start();
}

void OrvySpinner::hideEvent(QHideEvent *event)
{
    QWidget::hideEvent(event);
    m_timer.stop();
}

} // namespace orvy
