/*
 * Builds the settings page and keeps it in step with its state. The constructor makes the two
 * state objects, the header and the cards, puts them in a scroll area behind a status switcher,
 * then opens the states. From then on each change of SettingsState runs redraw(), which picks the
 * body to show and, once there is content, passes the notice to the header and has the cards
 * redraw themselves.
 */
#include "pages/settings/settings_view.h"

#include "core/i18n.h"
#include "core/pages/share_state.h"
#include "core/palette.h"
#include "pages/common/page_scroll_area.h"
#include "pages/common/status_switcher.h"
#include "pages/settings/appearance_card.h"
#include "pages/settings/backend_card.h"
#include "pages/settings/downloads_card.h"
#include "pages/settings/general_card.h"
#include "pages/settings/memory_card.h"
#include "pages/settings/settings_columns.h"
#include "pages/settings/settings_header.h"
#include "pages/settings/share_card.h"
#include "pages/settings/sources_card.h"
#include "pages/settings/storage_card.h"
#include "pages/settings/teacher_card.h"
#include "pages/settings/update_card.h"

#include <QPainter>
#include <QVBoxLayout>

namespace orvy {

SettingsView::SettingsView(ShellController *controller, QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("settingsPage"));
    m_state = new SettingsState(controller, this);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_scroll = new PageScrollArea(this);
    m_scroll->setAccessibleName(T(QStringLiteral("nav.settings")));
    layout->addWidget(m_scroll);

    auto *content = new QWidget;
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    m_header = new SettingsHeader;
    column->addWidget(m_header);
    column->addSpacing(20);
    m_general = new GeneralCard(m_state);
    m_appearance = new AppearanceCard(m_state);
    m_memory = new MemoryCard(m_state);
    m_sources = new SourcesCard(m_state);
    m_shareState = new ShareState(controller, this);
    m_share = new ShareCard(m_state, m_shareState);
    m_storage = new StorageCard(m_state);
    m_update = new UpdateCard(m_state);
    m_downloads = new DownloadsCard(m_state);
    m_backend = new BackendCard(m_state);
    m_teacher = new TeacherCard(m_state, controller);
    QList<QWidget *> cards;
    // The local list hides the method of the same name, hence this->. cards() reads the card
    // pointers, so every card must have been made before this loop.
    for (SettingsCard *card : this->cards())
        cards << card;
    m_columns = new SettingsColumns(cards);
    column->addWidget(m_columns);

    // Nothing to draw before a record: only the spinner.
    m_body = new StatusSwitcher(new QWidget, content);
    m_scroll->column()->addWidget(m_body);
    m_scroll->column()->addStretch(1);

    // Connected before open(), so a change emitted while opening is not missed; the redraw() at
    // the end draws the first state even if none was emitted.
    connect(m_state, &SettingsState::changed, this, &SettingsView::redraw);
    m_state->open();
    m_shareState->open();
    redraw();
}

SettingsView::~SettingsView() = default;

QList<SettingsCard *> SettingsView::cards() const
{
    // This order decides the columns, not the order of creation. In two columns the left one holds
    // general, memory, storage, downloads and share, the right one appearance, sources, update,
    // backend and teacher.
    return { m_general, m_appearance, m_memory,  m_sources, m_storage,
             m_update,  m_downloads,  m_backend, m_share,   m_teacher };
}

void SettingsView::redraw()
{
    // The body is set before the early return, so loading and error states show too. The cards are
    // left alone until there is content, because they may read the record.
    m_body->setBody(m_state->body());
    if (m_state->body() != PageBody::Content)
        return;
    m_header->setNotice(m_state->notice(), m_state->noticeIsFailure());
    for (SettingsCard *card : cards())
        card->redraw();
}

void SettingsView::paintEvent(QPaintEvent *)
{
    // Children paint after their parent, so this lies behind them. The colour is asked for on each
    // paint and not kept.
    QPainter(this).fillRect(rect(), OrvyColors::appBg());
}

} // namespace orvy
