/*
 * Flows items into lines at their preferred sizes, breaking where the width runs out. arrange()
 * holds the line-breaking rule for both heightForWidth(), which only measures, and setGeometry(),
 * which also places, so the height reported and the lines laid out agree. Empty items, such as
 * hidden widgets, take neither room nor spacing there or in sizeHint().
 */
#include "widgets/controls/orvy_wrap_layout.h"

#include <QWidget>

namespace orvy {

OrvyWrapLayout::OrvyWrapLayout(QWidget *parent, int horizontalSpacing, int verticalSpacing)
    : QLayout(parent)
    , m_hSpacing(horizontalSpacing)
    , m_vSpacing(verticalSpacing)
{
    setContentsMargins(0, 0, 0, 0);
}

OrvyWrapLayout::~OrvyWrapLayout()
{
    // The layout owns its items; takeAt(0) returns null once the list is empty, which ends the
    // loop.
    while (QLayoutItem *item = takeAt(0))
        delete item;
}

void OrvyWrapLayout::addItem(QLayoutItem *item)
{
    m_items.append(item);
}

int OrvyWrapLayout::count() const
{
    return static_cast<int>(m_items.size());
}

QLayoutItem *OrvyWrapLayout::itemAt(int index) const
{
    // value() yields null for an index out of range, as Qt expects when it walks a layout's items.
    return m_items.value(index);
}

QLayoutItem *OrvyWrapLayout::takeAt(int index)
{
    // QList::takeAt() requires a valid index, while QLayout callers may probe past the end.
    if (index < 0 || index >= m_items.size())
        return nullptr;
    return m_items.takeAt(index);
}

Qt::Orientations OrvyWrapLayout::expandingDirections() const
{
    return {};
}

bool OrvyWrapLayout::hasHeightForWidth() const
{
    return true;
}

int OrvyWrapLayout::heightForWidth(int width) const
{
    // The zero height does no harm, as arrange() reads only the position and width of the area.
    return arrange(QRect(0, 0, width, 0), false);
}

QSize OrvyWrapLayout::minimumSize() const
{
    QSize size;
    // The largest single item is enough, since the others can wrap below it.
    for (const QLayoutItem *item : m_items)
        size = size.expandedTo(item->minimumSize());
    const QMargins m = contentsMargins();
    return size + QSize(m.left() + m.right(), m.top() + m.bottom());
}

QSize OrvyWrapLayout::sizeHint() const
{
    // Everything on one line is what it would like best.
    int width = 0;
    int height = 0;
    for (const QLayoutItem *item : m_items) {
        if (item->isEmpty())
            continue;
        width += (width > 0 ? m_hSpacing : 0) + item->sizeHint().width();
        height = qMax(height, item->sizeHint().height());
    }
    const QMargins m = contentsMargins();
    return QSize(width + m.left() + m.right(), height + m.top() + m.bottom());
}

void OrvyWrapLayout::setGeometry(const QRect &rect)
{
    QLayout::setGeometry(rect);
    arrange(rect, true);
}

int OrvyWrapLayout::arrange(const QRect &rect, bool apply) const
{
    const QMargins m = contentsMargins();
    const QRect area = rect.adjusted(m.left(), m.top(), -m.right(), -m.bottom());
    int x = area.x();
    int y = area.y();
    int lineHeight = 0;
    for (QLayoutItem *item : m_items) {
        if (item->isEmpty())
            continue;
        // QRect::right() is x + width - 1, hence the + 1 in the test below. With an area 100 wide
        // and spacing 12, two items of 44 fit exactly: the second ends at 56 + 44 = 100.
        const QSize size = item->sizeHint();
        // A new line when this item would cross the right edge, unless it is
        // the first on its line (an item wider than the area still gets one).
        if (x > area.x() && x + size.width() > area.right() + 1) {
            x = area.x();
            y += lineHeight + m_vSpacing;
            lineHeight = 0;
        }
        if (apply)
            item->setGeometry(
                QRect(QPoint(x, y), QSize(qMin(size.width(), area.width()), size.height())));
        // Advances by the full hint even when the item was narrowed to the area, so whatever
        // follows an oversized item goes to a new line.
        x += size.width() + m_hSpacing;
        lineHeight = qMax(lineHeight, size.height());
    }
    // y already includes the top margin and the rectangle's own offset; the offset is taken off to
    // leave a pure height.
    return y + lineHeight - rect.y() + m.bottom();
}

} // namespace orvy
