/*
 * Shows a lesson draft held by LessonEditorState and sends every edit back to it. Clicks and
 * typing go to the state, its changed signal leads to redraw, and redraw brings the widgets in
 * line with the draft. The picker and the step rows are costly to replace and may hold the focus,
 * so they are rebuilt only when their content differs from what was last drawn.
 */
#include "pages/lessons/lesson_editor.h"

#include "accessibility/combo_label.h"
#include "accessibility/text_accessible.h"
#include "core/i18n.h"
#include "core/palette.h"
#include "pages/common/card_frame.h"
#include "pages/common/labelled_field.h"
#include "pages/common/page_scroll_area.h"
#include "pages/lessons/step_editor_row.h"
#include "widgets/components/orvy_page_header.h"
#include "widgets/components/orvy_text.h"
#include "widgets/orvy_buttons.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace orvy {

namespace {

// What the step rows show; a change of it rebuilds them. Typing a note
// changes the draft without a redraw, so a row is never rebuilt under the
// teacher's hands.
QStringList stepKeys(const LessonEditorState &state)
{
    // One key per step, in order, so adding, removing or renaming a step changes the list, as does
    // swapping two that differ. A note typed since the last rebuild also counts as a difference at
    // the next redraw.
    QStringList keys;
    for (const LessonStepInfo &step : state.draft().steps)
        keys << state.stepName(step) + QChar(0x1f) + step.note;
    return keys;
}

} // namespace

LessonEditor::LessonEditor(ShellController *controller, const LessonInfo &lesson, QWidget *parent)
    : QWidget(parent)
    , m_state(new LessonEditorState(controller, lesson, this))
{
    setObjectName(QStringLiteral("lessonEditor"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_scroll = new PageScrollArea(this);
    layout->addWidget(m_scroll);
    QVBoxLayout *column = m_scroll->column();

    m_header = new OrvyPageHeader(
        T(m_state->isNew() ? QStringLiteral("lessons.new") : QStringLiteral("lessons.editTitle")));
    column->addWidget(m_header);
    column->addSpacing(20);

    auto *form = new QVBoxLayout;
    form->setSpacing(14);
    m_title = new LabelledField(T(QStringLiteral("lessons.titleLabel")));
    // Filled in before textChanged is connected further down, so this first text is not reported
    // to the state as an edit.
    m_title->setText(lesson.title);
    m_title->edit()->setMaxLength(120);
    form->addWidget(m_title);
    m_stepsTitle = new OrvyText(T(QStringLiteral("lessons.steps")),
                                { 14, QFont::DemiBold, 0, 1.4, &OrvyColors::ink },
                                OrvyText::Mode::SingleLine);
    form->addWidget(m_stepsTitle);
    m_empty = new OrvyText(T(QStringLiteral("lessons.noSteps")),
                           { 13, QFont::Normal, 0, 1.5, &OrvyColors::muted });
    form->addWidget(m_empty);
    // Holds the place of the step rows between the empty text and the picker; rebuildSteps fills
    // it.
    m_stepsColumn = new QVBoxLayout;
    m_stepsColumn->setSpacing(14);
    form->addLayout(m_stepsColumn);

    auto *pickRow = new QHBoxLayout;
    pickRow->setSpacing(8);
    m_picker = new QComboBox;
    labelComboBox(m_picker, T(QStringLiteral("lessons.pick")));
    pickRow->addWidget(m_picker, 1);
    m_add = orvyButton(OrvyButtonRole::Outlined, T(QStringLiteral("lessons.addStep")),
                       QStringLiteral("add"));
    pickRow->addWidget(m_add);
    form->addLayout(pickRow);

    m_error = new OrvyText(QString(), { 13, QFont::Medium, 0, 1.5, &OrvyColors::danger });
    m_error->hide();
    setAccessibleAlert(m_error);
    form->addWidget(m_error);

    auto *actions = new QHBoxLayout;
    actions->addStretch(1);
    m_cancel = orvyButton(OrvyButtonRole::Text, T(QStringLiteral("common.cancel")));
    m_save = orvyButton(OrvyButtonRole::Filled, T(QStringLiteral("lessons.save")),
                        QStringLiteral("check"));
    actions->addWidget(m_cancel);
    actions->addWidget(m_save);
    form->addLayout(actions);

    auto *card = new QWidget;
    frameInCard(card, form, CardPadding::kSection);
    column->addWidget(card);
    column->addStretch(1);

    // Typed or set by an assistive technology alike.
    connect(m_title->edit(), &QLineEdit::textChanged, m_state, &LessonEditorState::setTitle);
    // The picker's index is passed on as the index of the choice, so the items must stay in the
    // order of the state's choices().
    connect(m_add, &QPushButton::clicked, this,
            [this] { m_state->addStep(m_picker->currentIndex()); });
    connect(m_save, &QPushButton::clicked, m_state, &LessonEditorState::save);
    connect(m_cancel, &QPushButton::clicked, m_state, &LessonEditorState::cancel);
    connect(m_state, &LessonEditorState::changed, this, &LessonEditor::redraw);
    // Draws the lesson as it was given before the choices are requested. The changed signal is
    // connected by then, so the choices reach the picker through redraw whenever they arrive.
    redraw();
    m_state->loadChoices();
}

void LessonEditor::redraw()
{
    m_title->setText(m_state->draft().title);
    if (m_drawnChoices != m_state->choices())
        rebuildPicker();
    // With no items the current index is -1, which is no choice, so adding is blocked until the
    // picker has something.
    m_add->setEnabled(m_picker->count() > 0);
    if (m_drawnSteps != stepKeys(*m_state))
        rebuildSteps();
    m_empty->setVisible(m_state->draft().steps.isEmpty());
    const QString error = m_state->error().value_or(QString());
    m_error->setText(error);
    m_error->setVisible(!error.isEmpty());
    // Blocks a second click on Save while the first is still under way.
    m_save->setEnabled(!m_state->saving());
}

void LessonEditor::rebuildPicker()
{
    m_drawnChoices = m_state->choices();
    // Must be read before clear(), which resets the index.
    const int kept = m_picker->currentIndex();
    m_picker->clear();
    for (const LessonEditorState::Choice &choice : m_drawnChoices)
        m_picker->addItem(m_state->choiceText(choice));
    // The courseware is first; a model is what most steps are.
    m_picker->setCurrentIndex(
        kept > 0 && kept < m_picker->count() ? kept : (m_picker->count() > 1 ? 1 : 0));
}

void LessonEditor::rebuildSteps()
{
    // A row that has the focus hands it to its replacement at the same place.
    int focusedRow = -1;
    for (int i = 0; i < m_rows.size(); ++i) {
        if (m_rows[i]->isAncestorOf(focusWidget()))
            focusedRow = i;
    }
    QWidget *focused = focusWidget();
    // A rebuild can start from a click inside one of these rows, by way of the state's changed
    // signal. Deleting at once would destroy the button while its signal is still being handled.
    for (StepEditorRow *row : std::as_const(m_rows))
        row->deleteLater();
    m_rows.clear();
    // Recorded together with the rows, so the next redraw compares against what is really on
    // screen.
    m_drawnSteps = stepKeys(*m_state);
    const QList<LessonStepInfo> &steps = m_state->draft().steps;
    for (int i = 0; i < steps.size(); ++i) {
        // The last two flags mark the first and the last row: with 3 steps, row 0 is first and row
        // 2 is last, and a single step is both.
        auto *row = new StepEditorRow(i, m_state->stepName(steps.at(i)), steps.at(i).note, i == 0,
                                      i + 1 == steps.size(), this);
        connect(row, &StepEditorRow::noteEdited, m_state, &LessonEditorState::setNote);
        connect(row, &StepEditorRow::upClicked, m_state, &LessonEditorState::moveUp);
        connect(row, &StepEditorRow::downClicked, m_state, &LessonEditorState::moveDown);
        connect(row, &StepEditorRow::removeClicked, m_state, &LessonEditorState::removeStep);
        // This moves the row from the editor to the card that holds the form. It has to come
        // before stackUnder, which works only between siblings.
        m_stepsColumn->addWidget(row);
        // Added last, a row would also come last among the card's children,
        // after Save, and screen readers and Tab follow that order; it goes
        // before the picker that comes after the steps on the screen.
        row->stackUnder(m_picker);
        m_rows << row;
    }
    // Focus goes by place, not by step, and lands in the note field even if a button had it.
    // Removing row 2 of rows 0 to 2 gives min(2, 1), so row 1 gets it; with no rows left it goes
    // to the add button.
    if (focusedRow >= 0 && focused) {
        if (!m_rows.isEmpty())
            m_rows.at(qMin(focusedRow, int(m_rows.size()) - 1))->noteEdit()->setFocus();
        else
            m_add->setFocus();
    }
}

} // namespace orvy
