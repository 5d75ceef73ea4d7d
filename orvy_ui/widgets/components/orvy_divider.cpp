/*
 * Paints a one-pixel line in the middle of a widget whose thickness is fixed and whose length
 * follows the layout. The colour is read at each paint, so a repaint picks up a change of theme.
 */
#include "widgets/components/orvy_divider.h"

#include "core/palette.h"

#include <QPainter>

namespace orvy {

OrvyDivider::OrvyDivider(QWidget *parent)
    : OrvyDivider(Qt::Horizontal, kSpace, parent)
{
}

OrvyDivider::OrvyDivider(Qt::Orientation orientation, int space, QWidget *parent)
    : QWidget(parent)
    , m_orientation(orientation)
    , m_space(space)
{
    // Equal space on both sides plus the 1-wide rule: the default 16 gives 33, and 0 gives 1.
    const int thickness = 2 * space + 1;
    if (orientation == Qt::Horizontal) {
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        setFixedHeight(thickness);
    } else {
        setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Expanding);
        setFixedWidth(thickness);
    }
    setAttribute(Qt::WA_TranslucentBackground);
}

QSize OrvyDivider::sizeHint() const
{
    const int thickness = 2 * m_space + 1;
    return m_orientation == Qt::Horizontal ? QSize(0, thickness) : QSize(thickness, 0);
}

void OrvyDivider::paintEvent(QPaintEvent *)
{
    // Offset by the leading space: with 16 the rule fills row 16 of rows 0 to 32.
    const QRect rule = m_orientation == Qt::Horizontal ? QRect(0, m_space, width(), 1)
                                                       : QRect(m_space, 0, 1, height());
    QPainter(this).fillRect(rule, OrvyColors::line());
}

} // namespace orvy
