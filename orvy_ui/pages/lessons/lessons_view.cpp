/*
 * Switches between the lesson list and an editor in one stack, and opens the presenter as a window
 * of its own. LessonsState drives it: row and button clicks go to the state, which answers with
 * changed, editRequested or startRequested, and the view redraws, opens an editor or presents.
 * Rows are matched to lessons by id. At most one editor is in the stack at a time, and opening
 * another drops the one before it.
 */
#include "pages/lessons/lessons_view.h"

#include "core/i18n.h"
#include "core/palette.h"
#include "pages/common/card_frame.h"
#include "pages/common/dialog_confirm_prompt.h"
#include "pages/common/labelled_field.h"
#include "pages/common/notice_slot.h"
#include "pages/common/page_scroll_area.h"
#include "pages/common/status_switcher.h"
#include "pages/lessons/lesson_editor.h"
#include "pages/lessons/lesson_row.h"
#include "pages/lessons/presenter_window.h"
#include "widgets/components/orvy_page_header.h"
#include "widgets/components/orvy_text.h"
#include "widgets/orvy_buttons.h"

#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace orvy {

namespace {

QWidget *emptyCard()
{
    auto *column = new QVBoxLayout;
    column->setSpacing(8);
    auto *heading = new OrvyText(T(QStringLiteral("lessons.empty")),
                                 { 16, QFont::DemiBold, 0, 1.4, &OrvyColors::ink });
    heading->setAlignment(Qt::AlignHCenter);
    auto *hint = new OrvyText(T(QStringLiteral("lessons.emptyHint")),
                              { 13, QFont::Normal, 0, 1.6, &OrvyColors::muted });
    hint->setAlignment(Qt::AlignHCenter);
    column->addWidget(heading);
    column->addWidget(hint);
    auto *card = new QWidget;
    frameInCard(card, column, CardPadding::kEmptyState);
    return card;
}

} // namespace

LessonsView::LessonsView(ShellController *controller, const OrvyPluginRegistry *plugins,
                         QWidget *parent, std::unique_ptr<OneShotTimer> fixTimer)
    : QWidget(parent)
    , m_controller(controller)
    , m_plugins(plugins)
{
    setObjectName(QStringLiteral("lessonsPage"));
    // The state takes over both the prompt and the timer, so fixTimer is empty after this line.
    m_state = new LessonsState(controller, std::make_unique<DialogConfirmPrompt>(this),
                               std::move(fixTimer), this);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_modes = new QStackedWidget(this);
    layout->addWidget(m_modes);
    m_scroll = new PageScrollArea(m_modes);
    m_scroll->setAccessibleName(T(QStringLiteral("nav.lessons")));
    m_modes->addWidget(m_scroll);
    QVBoxLayout *column = m_scroll->column();

    m_new = orvyButton(OrvyButtonRole::Filled, T(QStringLiteral("lessons.new")),
                       QStringLiteral("add"));
    m_header = new OrvyPageHeader(T(QStringLiteral("nav.lessons")),
                                  T(QStringLiteral("lessons.subtitle")), m_new);
    column->addWidget(m_header);
    column->addSpacing(20);
    m_notice = new NoticeSlot;
    m_notice->setContentsMargins(0, 0, 0, 14);
    column->addWidget(m_notice);
    m_empty = emptyCard();
    m_list = new QWidget;
    m_listColumn = new QVBoxLayout(m_list);
    m_listColumn->setContentsMargins(0, 0, 0, 0);
    m_listColumn->setSpacing(12);
    m_body = new StatusSwitcher(m_empty, m_list);
    column->addWidget(m_body);
    column->addStretch(1);
    // Hands on what load() returns, so the scroll area gets the result of the same load that the
    // retry signal starts.
    m_scroll->setRefreshHandler([this] { return m_state->load(); });

    connect(m_new, &QPushButton::clicked, m_state, &LessonsState::create);
    connect(m_body, &StatusSwitcher::retryRequested, m_state, &LessonsState::load);
    connect(m_state, &LessonsState::editRequested, this, &LessonsView::openEditor);
    connect(m_state, &LessonsState::startRequested, this, &LessonsView::present);
    connect(m_state, &LessonsState::changed, this, &LessonsView::redraw);
    // The first draw gives the page a body before open() runs. The connections above come earlier
    // still, so whatever open() signals at once already reaches the view.
    redraw();
    m_state->open();
}

LessonsView::~LessonsView()
{
    // The presentation ends with the page that started it.
    if (m_presenter)
        m_presenter->close();
}

LessonEditor *LessonsView::editor() const
{
    return m_editor;
}

PresenterWindow *LessonsView::presenter() const
{
    return m_presenter;
}

LessonRow *LessonsView::row(const QString &lessonId) const
{
    // Finds only rows that are built now, and gives null for any other id.
    for (LessonRow *row : m_rows) {
        if (row->lessonId() == lessonId)
            return row;
    }
    return nullptr;
}

void LessonsView::pageOpened()
{
    // Lessons the host was asked to present start as soon as the page is there.
    if (const QString lessonId = m_controller->takeStartLesson(); !lessonId.isEmpty())
        m_state->startById(lessonId);
}

void LessonsView::redraw()
{
    m_notice->setNotice(m_state->notice());
    QStringList ids;
    for (const LessonInfo &lesson : m_state->lessons())
        ids << lesson.id;
    // The ids are compared in order, so a new, removed or moved lesson rebuilds the rows. A lesson
    // that only changed its title or readiness keeps its row, along with any focus in it, and is
    // just drawn again.
    if (ids != m_drawnIds)
        rebuildRows();
    for (LessonRow *row : std::as_const(m_rows)) {
        // A row whose lesson can no longer be found is skipped and keeps what it showed.
        if (const auto lesson = m_state->findLesson(row->lessonId()))
            row->draw(*lesson, m_state->readiness(lesson->id), m_state->fixing());
    }
    m_body->setBody(m_state->body(), m_state->error().value_or(QString()));
}

void LessonsView::rebuildRows()
{
    // Deletion is put off because the change may come from a click in one of these rows, whose
    // signal is then still being handled.
    for (LessonRow *row : std::as_const(m_rows))
        row->deleteLater();
    m_rows.clear();
    m_drawnIds.clear();
    for (const LessonInfo &lesson : m_state->lessons()) {
        // The new row has no texts yet; redraw, which calls this, fills it straight afterwards.
        auto *row = new LessonRow(lesson.id, m_list);
        connect(row, &LessonRow::fixClicked, m_state, &LessonsState::fix);
        connect(row, &LessonRow::startClicked, m_state, &LessonsState::start);
        connect(row, &LessonRow::editClicked, m_state, &LessonsState::edit);
        connect(row, &LessonRow::deleteClicked, m_state, &LessonsState::deleteLesson);
        m_listColumn->addWidget(row);
        m_rows << row;
        m_drawnIds << lesson.id;
    }
}

void LessonsView::openEditor(const LessonInfo &lesson)
{
    // Removes an editor that is still open, with whatever was not saved in it, before the new one
    // joins the stack.
    closeEditor();
    m_editor = new LessonEditor(m_controller, lesson, m_modes);
    m_modes->addWidget(m_editor);
    m_modes->setCurrentWidget(m_editor);
    connect(m_editor->state(), &LessonEditorState::saved, this, [this](const LessonInfo &saved) {
        // The list takes in the saved lesson first, so it is up to date when closeEditor brings it
        // back to the front.
        m_state->adopt(saved);
        closeEditor();
    });
    connect(m_editor->state(), &LessonEditorState::cancelled, this, &LessonsView::closeEditor);
    // Done after the editor has become the current page, so the title field is no longer on a
    // hidden page when it is given the focus.
    m_editor->titleField()->edit()->setFocus();
}

void LessonsView::closeEditor()
{
    // The list is brought forward first, so the stack does not have to pick a page itself when the
    // editor is taken out. With no editor open this is all that happens.
    m_modes->setCurrentWidget(m_scroll);
    if (m_editor) {
        m_modes->removeWidget(m_editor);
        // removeWidget does not delete the page, so that is done here. It must be deferred, as
        // this often runs inside a signal from the editor's own state.
        m_editor->deleteLater();
        // Cleared at once, so editor() gives null from here on although the widget lives a little
        // longer.
        m_editor = nullptr;
    }
}

void LessonsView::present(const LessonInfo &lesson)
{
    // Ends the earlier presentation first, so that starting a lesson twice does not leave two
    // running.
    if (m_presenter)
        m_presenter->close();
    // The parent is the top-level window and not this page, so the presenter is not deleted along
    // with the page. That is why the destructor closes it explicitly.
    m_presenter = new PresenterWindow(m_controller, lesson, m_plugins, window());
    m_presenter->present(nullptr);
}

void LessonsView::paintEvent(QPaintEvent *)
{
    // Fills the whole page, which gives the list and the editor the same background.
    QPainter(this).fillRect(rect(), OrvyColors::appBg());
}

} // namespace orvy
