#pragma once

#include "core/pages/home_state.h"
#include "pages/common/page_view.h"

#include <QWidget>

namespace orvy {

class EmptyState;
class HeroCard;
class ModelGrid;
class NoticeSlot;
class PageScrollArea;
class SectionHeader;
class StatusSwitcher;

// The home page: the installed model library. It owns its state, draws it and
// hands every click to it; destroying the view is the page closing. While it
// is on show, the state keeps the list as new as the backend's library.
class HomeView : public QWidget, public PageView
{
    Q_OBJECT
public:
    explicit HomeView(ShellController *controller, QWidget *parent = nullptr);
    ~HomeView() override;

    HomeState *state() const { return m_state; }
    PageScrollArea *scrollArea() const { return m_scroll; }
    HeroCard *hero() const { return m_hero; }
    SectionHeader *sectionHeader() const { return m_header; }
    NoticeSlot *noticeSlot() const { return m_notice; }
    StatusSwitcher *body() const { return m_body; }
    EmptyState *emptyState() const { return m_empty; }
    ModelGrid *grid() const { return m_grid; }

    void pageOpened() override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void redraw();

    HomeState *m_state;
    PageScrollArea *m_scroll;
    HeroCard *m_hero;
    SectionHeader *m_header;
    NoticeSlot *m_notice;
    EmptyState *m_empty;
    ModelGrid *m_grid;
    StatusSwitcher *m_body;
};

} // namespace orvy
