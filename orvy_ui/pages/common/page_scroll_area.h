#pragma once

#include "widgets/controls/orvy_pull_to_refresh.h"

#include <QScrollArea>

class QVBoxLayout;

namespace orvy {

// The scrolling column every page's content sits in: always scrollable,
// 24 of padding at the sides, the page background behind it. With a refresh
// handler, pulling down past the top runs it and shows the refresh spinner
// until it has finished.
class PageScrollArea : public QScrollArea
{
    Q_OBJECT
public:
    static constexpr int kSidePadding = 24;

    explicit PageScrollArea(QWidget *parent = nullptr);

    QVBoxLayout *column() const { return m_column; }
    void setRefreshHandler(OrvyPullToRefresh::Handler handler);
    OrvyPullToRefresh *pullToRefresh() const { return m_pull; }
    // The width the column's content has, inside the side padding.
    int contentWidth() const;

private:
    QVBoxLayout *m_column;
    OrvyPullToRefresh *m_pull = nullptr;
};

} // namespace orvy
