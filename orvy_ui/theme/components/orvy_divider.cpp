/*
 * Paints a one-pixel line inside a widget of fixed height: with kSpace at 16 that is 33 pixels,
 * the line on row 16.
 */
#include "theme/components/orvy_divider.h"

#include "core/palette.h"

#include <QPainter>

namespace orvy {

OrvyDivider::OrvyDivider(QWidget *parent)
    : QWidget(parent)
{
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setFixedHeight(2 * kSpace + 1);
    setAttribute(Qt::WA_TranslucentBackground);
}

void OrvyDivider::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(QRect(0, kSpace, width(), 1), OrvyColors::line());
}

} // namespace orvy
