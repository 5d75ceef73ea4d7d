#include "pages/common/page_scroll_area.h"

#include "accessibility/accessible_factory.h"

#include <QVBoxLayout>

namespace orvy {

PageScrollArea::PageScrollArea(QWidget *parent)
    : QScrollArea(parent)
{
    setFrameShape(QFrame::NoFrame);
    setWidgetResizable(true);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // It takes the keyboard focus so Page Up/Down scroll the page; a reader
    // then announces it as the page's pane, by the name its page gives it.
    setAccessibleRole(this, QAccessible::Pane);
    // The page paints its own background; the column shows it through.
    viewport()->setAutoFillBackground(false);
    auto *content = new QWidget(this);
    content->setAutoFillBackground(false);
    content->setObjectName(QStringLiteral("pageScrollContent"));
    m_column = new QVBoxLayout(content);
    m_column->setContentsMargins(kSidePadding, kSidePadding, kSidePadding, kSidePadding);
    m_column->setSpacing(0);
    setWidget(content);
}

void PageScrollArea::setRefreshHandler(OrvyPullToRefresh::Handler handler)
{
    delete m_pull;
    m_pull = new OrvyPullToRefresh(this, std::move(handler));
}

int PageScrollArea::contentWidth() const
{
    return widget()->width() - 2 * kSidePadding;
}

} // namespace orvy
