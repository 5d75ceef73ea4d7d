#include "pages/common/inset_panel.h"

#include "core/palette.h"

#include <QPainter>

namespace orvy {

InsetPanel::InsetPanel(qreal radius, QWidget *parent)
    : QWidget(parent)
    , m_radius(radius)
{
}

void InsetPanel::paintEvent(QPaintEvent *)
{
    // Colours are read at each paint, so a theme change needs no notice here.
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(OrvyColors::line(), 1));
    painter.setBrush(OrvyColors::surfaceAlt());
    painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), m_radius, m_radius);
}

} // namespace orvy
