/*
 * Draws a three-quarter arc that turns once a second: a looping animation sets the angle and asks
 * for a repaint, and runs between the show and hide events.
 */
#include "busy_spinner.h"

#include "palette.h"

#include <QPainter>
#include <QVariantAnimation>

ShellBusySpinner::ShellBusySpinner(int size, qreal strokeWidth, QWidget *parent)
    : QWidget(parent)
    , m_size(size)
    , m_stroke(strokeWidth)
    , m_turn(new QVariantAnimation(this))
{
    setFixedSize(size, size);
    setAccessibleName(QStringLiteral("busy"));
    m_turn->setStartValue(0.0);
    m_turn->setEndValue(360.0);
    m_turn->setDuration(1000);
    // Minus one loops until stop() is called.
    m_turn->setLoopCount(-1);
    connect(m_turn, &QVariantAnimation::valueChanged, this, [this](const QVariant &value) {
        m_angle = value.toDouble();
        update();
    });
}

void ShellBusySpinner::showEvent(QShowEvent *event)
{
    // Turns only while it can be seen.
    m_turn->start();
    QWidget::showEvent(event);
}

void ShellBusySpinner::hideEvent(QHideEvent *event)
{
    m_turn->stop();
    QWidget::hideEvent(event);
}

void ShellBusySpinner::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QPen pen(OrvyColors::accent(), m_stroke);
    pen.setCapStyle(Qt::RoundCap);
    p.setPen(pen);
    // Half the pen falls outside the arc's path; a stroke of 2 gives an inset of 1.5.
    const qreal inset = m_stroke / 2 + 0.5;
    const QRectF box = QRectF(rect()).adjusted(inset, inset, -inset, -inset);
    // Angles are in sixteenths of a degree, counter-clockwise, so the minus sign turns the arc
    // clockwise.
    p.drawArc(box, int(-m_angle * 16), 270 * 16);
}
