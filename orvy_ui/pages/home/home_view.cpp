/*
 * Arranges the page's widgets in a scrolling column and ties them to a HomeState. Requests go one
 * way, from widget signals to the state's methods; results come back through its changed signal to
 * redraw, which pushes the current state into the widgets. The constructor connects everything and
 * draws once before it opens the state, so a change raised while opening already reaches redraw.
 */
#include "pages/home/home_view.h"

#include "core/i18n.h"
#include "core/palette.h"
#include "pages/common/dialog_confirm_prompt.h"
#include "pages/common/notice_slot.h"
#include "pages/common/page_scroll_area.h"
#include "pages/common/status_switcher.h"
#include "pages/home/empty_state.h"
#include "pages/home/hero_card.h"
#include "pages/home/model_grid.h"
#include "pages/home/section_header.h"

#include <QPainter>
#include <QScreen>
#include <QVBoxLayout>

namespace orvy {

HomeView::HomeView(ShellController *controller, QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("homePage"));
    // The state takes ownership of the confirm prompt, which is given this view to work with.
    m_state = new HomeState(controller, std::make_unique<DialogConfirmPrompt>(this), this);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_scroll = new PageScrollArea(this);
    layout->addWidget(m_scroll);
    QVBoxLayout *column = m_scroll->column();

    m_hero = new HeroCard;
    column->addWidget(m_hero);
    column->addSpacing(28);
    m_header = new SectionHeader;
    column->addWidget(m_header);
    column->addSpacing(14);
    m_notice = new NoticeSlot;
    column->addWidget(m_notice);
    // The gap under the notice belongs to the notice: none when it is away.
    m_notice->setContentsMargins(0, 0, 0, 14);
    m_empty = new EmptyState;
    m_grid = new ModelGrid;
    m_body = new StatusSwitcher(m_empty, m_grid);
    column->addWidget(m_body);
    column->addStretch(1);

    connect(m_hero, &HeroCard::launchClicked, m_state, &HomeState::launchFirst);
    connect(m_hero, &HeroCard::downloadClicked, m_state, &HomeState::goToDownload);
    connect(m_hero, &HeroCard::settingsClicked, m_state, &HomeState::goToSettings);
    // Refresh, retry and the pull gesture all end in load. The signal connections drop its return
    // value, while the refresh handler passes it on to the scroll area.
    connect(m_header, &SectionHeader::refreshClicked, m_state, &HomeState::load);
    connect(m_body, &StatusSwitcher::retryRequested, m_state, &HomeState::load);
    connect(m_empty, &EmptyState::actionClicked, m_state, &HomeState::goToDownload);
    connect(m_grid, &ModelGrid::launchRequested, m_state, &HomeState::launch);
    connect(m_grid, &ModelGrid::presentRequested, m_state, [this](const QString &id) {
        // Asked at the time of the press, as the window may have moved to another screen since the
        // page was built. With no screen the name is an empty string.
        const QScreen *screen = window()->screen();
        m_state->present(id, screen ? screen->name() : QString());
    });
    connect(m_notice, &NoticeSlot::actionClicked, m_state, &HomeState::takeNextStep);
    connect(m_grid, &ModelGrid::openRequested, m_state, &HomeState::openFolder);
    connect(m_grid, &ModelGrid::deleteRequested, m_state, &HomeState::deleteModel);
    // The pull's spinner stays until the reload has ended.
    m_scroll->setRefreshHandler([this] { return m_state->load(); });

    connect(m_state, &HomeState::changed, this, &HomeView::redraw);
    redraw();
    m_state->open();
}

HomeView::~HomeView() = default;

void HomeView::redraw()
{
    m_scroll->setAccessibleName(T(QStringLiteral("nav.home")));
    // The list size is a qsizetype, and braces do not allow it to narrow silently to the int
    // members, hence the cast.
    m_hero->setFigures({ int(m_state->models().size()), m_state->enabledSourceCount(),
                         m_state->memoryBudgetMb() });
    m_hero->setLaunchEnabled(m_state->canLaunchFirst());
    m_header->setCount(int(m_state->models().size()));
    // An empty key means there is no next step. It is not looked up as a text, and the notice gets
    // an empty label instead.
    const QString nextStep = nextStepTextKey(m_state->noticeNextStep());
    m_notice->setNotice(m_state->notice(),
                        m_state->noticeIsFailure() ? OrvyOutcome::Failure : OrvyOutcome::Success,
                        nextStep.isEmpty() ? QString() : T(nextStep));
    // redraw runs on every change of the state, so the grid is given models only when the list
    // differs. The cover callback captures this view and must not be called after the view is
    // gone.
    if (m_grid->models() != m_state->models())
        m_grid->setModels(m_state->models(),
                          [this](const ModelInfo &model) { return m_state->coverUrl(model); });
    m_body->setBody(m_state->body(), m_state->error().value_or(QString()));
}

// The constructor opens the state once; this tells it about each showing reported through
// PageView.
void HomeView::pageOpened()
{
    m_state->pageShown();
}

void HomeView::paintEvent(QPaintEvent *)
{
    // The colour is read at each paint, so a new palette needs only a repaint.
    QPainter(this).fillRect(rect(), OrvyColors::appBg());
}

} // namespace orvy
