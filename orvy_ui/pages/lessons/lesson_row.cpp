/*
 * Builds the widgets of one lesson once and leaves the texts empty; draw fills them in and can be
 * called again and again on the same row. Only the lesson's id is fixed, and each click signal
 * carries it, so the receiver needs no reference to the row. The row decides nothing about
 * readiness itself but shows the result it is handed.
 */
#include "pages/lessons/lesson_row.h"

#include "core/i18n.h"
#include "core/palette.h"
#include "pages/common/card_frame.h"
#include "widgets/components/orvy_text.h"
#include "widgets/controls/orvy_wrap_layout.h"
#include "widgets/orvy_buttons.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

namespace orvy {

namespace {

constexpr QMargins kRowPadding { 20, 16, 20, 16 };

} // namespace

LessonRow::LessonRow(const QString &lessonId, QWidget *parent)
    : QWidget(parent)
    , m_lessonId(lessonId)
{
    auto *column = new QVBoxLayout;
    column->setSpacing(6);
    m_title = new OrvyText(QString(), { 16, QFont::DemiBold, 0, 1.4, &OrvyColors::ink },
                           OrvyText::Mode::Wrap, this);
    m_steps = new OrvyText(QString(), { 12.5, QFont::Normal, 0, 1.4, &OrvyColors::muted },
                           OrvyText::Mode::SingleLine, this);
    m_status = new OrvyText(QString(), { 13, QFont::Medium, 0, 1.5, &OrvyColors::muted },
                            OrvyText::Mode::Wrap, this);
    column->addWidget(m_title);
    column->addWidget(m_steps);
    column->addWidget(m_status);
    column->addSpacing(6);

    auto *buttons = new QWidget(this);
    auto *wrap = new OrvyWrapLayout(buttons, 8, 8);
    wrap->setContentsMargins(0, 0, 0, 0);
    m_start = orvyButton(OrvyButtonRole::Filled, T(QStringLiteral("lessons.start")),
                         QStringLiteral("play_arrow"));
    m_fix = orvyButton(OrvyButtonRole::Outlined, T(QStringLiteral("lessons.fix")),
                       QStringLiteral("download"));
    m_edit = orvyButton(OrvyButtonRole::Outlined, T(QStringLiteral("lessons.edit")));
    m_delete = orvyButton(OrvyButtonRole::Text, T(QStringLiteral("common.delete")),
                          QStringLiteral("delete_outline"));
    // This order is also the order on screen. The wrap layout moves buttons to a further line when
    // the row is too narrow for all of them.
    for (QPushButton *button : { m_start, m_fix, m_edit, m_delete })
        wrap->addWidget(button);
    column->addWidget(buttons);
    frameInCard(this, column, kRowPadding);

    connect(m_fix, &QPushButton::clicked, this, [this] { Q_EMIT fixClicked(m_lessonId); });
    connect(m_start, &QPushButton::clicked, this, [this] { Q_EMIT startClicked(m_lessonId); });
    connect(m_edit, &QPushButton::clicked, this, [this] { Q_EMIT editClicked(m_lessonId); });
    connect(m_delete, &QPushButton::clicked, this, [this] { Q_EMIT deleteClicked(m_lessonId); });
}

// Sets everything that can change, so no trace of an earlier state remains on a row that is
// reused. Start, Edit and Delete stay enabled whatever the readiness; only Fix depends on it.
void LessonRow::draw(const LessonInfo &lesson, const LessonsState::Readiness &readiness,
                     bool fixing)
{
    m_title->setText(lesson.title);
    // Every row has the same buttons; a reader going from button to button
    // hears which lesson each one acts on.
    for (QPushButton *button : { m_start, m_fix, m_edit, m_delete })
        button->setAccessibleDescription(lesson.title);
    m_steps->setText(TCount(QStringLiteral("lessons.stepCount"), lesson.steps.size()));
    switch (readiness.kind) {
    case LessonsState::Readiness::Kind::Checking:
        m_status->setText(T(QStringLiteral("lessons.checking")));
        // The palette function itself is passed, not a colour taken from it now.
        m_status->setColour(&OrvyColors::muted);
        break;
    case LessonsState::Readiness::Kind::Ready:
        m_status->setText(T(QStringLiteral("lessons.ready")));
        m_status->setColour(&OrvyColors::ok);
        break;
    case LessonsState::Readiness::Kind::Problems:
    case LessonsState::Readiness::Kind::Unknown:
        // Both kinds bring their own wording, one entry per line: two entries give two lines, and
        // an empty list leaves the status blank.
        m_status->setText(readiness.lines.join(QLatin1Char('\n')));
        m_status->setColour(&OrvyColors::danger);
        break;
    }
    // Two separate conditions: the button is there only if this lesson can be fixed, and it is
    // greyed while the caller reports a fix under way. The list passes the same flag to every row,
    // so one running fix blocks them all.
    m_fix->setVisible(readiness.fixable);
    m_fix->setEnabled(!fixing);
}

} // namespace orvy
