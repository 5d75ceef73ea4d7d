/*
 * Places two widgets by hand, without a QLayout, beside or above each other depending on the
 * width. The measuring side (heightForWidth, sizeHint) and the placing side (arrange) share
 * splitWidths and heightAt, so the height reported to the parent agrees with what is laid out.
 * Resizes and layout requests from the children both end in arrange.
 */
#include "pages/about/split_or_stack.h"

#include "widgets/components/orvy_divider.h"

#include <QEvent>

namespace orvy {

namespace {

int heightAt(const QWidget *widget, int width)
{
    // A negative answer means the widget has no height for that width, so its size hint decides.
    const int height = widget->hasHeightForWidth() ? widget->heightForWidth(width) : -1;
    return height >= 0 ? height : widget->sizeHint().height();
}

} // namespace

SplitOrStack::SplitOrStack(QWidget *first, QWidget *second, const Shape &shape, QWidget *parent)
    : QWidget(parent)
    , m_first(first)
    , m_second(second)
    , m_divider(new OrvyDivider(this))
    , m_shape(shape)
{
    m_first->setParent(this);
    m_second->setParent(this);
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    arrange();
}

QPair<int, int> SplitOrStack::splitWidths(int width) const
{
    const int shared = qMax(0, width - m_shape.gap);
    // With the default shape at 720: 720 − 32 = 688 to share, 688 × 4 / 9 = 305, and the second
    // gets 383. Giving the second the remainder keeps integer rounding from losing a pixel. The
    // two shares must not add up to zero.
    const int first = shared * m_shape.firstShare / (m_shape.firstShare + m_shape.secondShare);
    return { first, shared - first };
}

int SplitOrStack::heightForWidth(int width) const
{
    if (width >= m_shape.sideBySideFrom) {
        const auto [first, second] = splitWidths(width);
        return qMax(heightAt(m_first, first), heightAt(m_second, second));
    }
    return heightAt(m_first, width) + m_divider->sizeHint().height() + heightAt(m_second, width);
}

QSize SplitOrStack::sizeHint() const
{
    const int width = qMax(m_first->sizeHint().width(), m_second->sizeHint().width());
    return { width, heightForWidth(width) };
}

QSize SplitOrStack::minimumSizeHint() const
{
    const int width = qMax(m_first->minimumSizeHint().width(), m_second->minimumSizeHint().width());
    return { width, 0 };
}

bool SplitOrStack::event(QEvent *event)
{
    // A block whose content changed (the re-download outcome appearing) asks
    // its parent to lay out again; with no layout of our own, that is us.
    if (event->type() == QEvent::LayoutRequest) {
        // The parent learns that the height may differ, but if it leaves the size alone no resize
        // event follows, so the blocks are placed again here too.
        updateGeometry();
        arrange();
    }
    return QWidget::event(event);
}

void SplitOrStack::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    arrange();
}

void SplitOrStack::arrange()
{
    const int w = width();
    if (isSideBySide()) {
        const auto [first, second] = splitWidths(w);
        m_divider->hide();
        // Each block keeps its own height, aligned at the top; the shorter one is not stretched.
        m_first->setGeometry(0, 0, first, heightAt(m_first, first));
        m_second->setGeometry(first + m_shape.gap, 0, second, heightAt(m_second, second));
        return;
    }
    const int firstHeight = heightAt(m_first, w);
    const int dividerHeight = m_divider->sizeHint().height();
    m_first->setGeometry(0, 0, w, firstHeight);
    m_divider->setGeometry(0, firstHeight, w, dividerHeight);
    m_divider->show();
    m_second->setGeometry(0, firstHeight + dividerHeight, w, heightAt(m_second, w));
}

} // namespace orvy
