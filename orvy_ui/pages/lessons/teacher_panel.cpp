/*
 * Shows the presenter state's current step as lines of text beside three buttons. A click goes
 * straight to the state and changes no text here. The new text arrives through redraw(), which the
 * panel calls once when built and PresenterWindow calls again whenever the state reports a change.
 * The panel keeps only a pointer to the state, which must stay alive as long as redraw() can be
 * called.
 */
#include "pages/lessons/teacher_panel.h"

#include "accessibility/accessible_factory.h"
#include "core/i18n.h"
#include "core/pages/presenter_state.h"
#include "core/palette.h"
#include "widgets/components/orvy_text.h"
#include "widgets/orvy_buttons.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

namespace orvy {

TeacherPanel::TeacherPanel(PresenterState *state, QWidget *parent)
    : QWidget(parent)
    , m_state(state)
{
    setObjectName(QStringLiteral("teacherPanel"));
    setAccessibleName(T(QStringLiteral("present.teacherPanel")));
    setAccessibleRole(this, QAccessible::Pane);
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(24, 14, 24, 14);
    row->setSpacing(20);

    auto *text = new QVBoxLayout;
    text->setSpacing(4);
    m_position = new OrvyText(QString(), { 12.5, QFont::DemiBold, 0.4, 1.4, &OrvyColors::muted },
                              OrvyText::Mode::SingleLine, this);
    m_title = new OrvyText(QString(), { 17, QFont::DemiBold, 0, 1.4, &OrvyColors::ink },
                           OrvyText::Mode::Elide, this);
    m_note = new OrvyText(QString(), { 14, QFont::Normal, 0, 1.5, &OrvyColors::ink },
                          OrvyText::Mode::Wrap, this);
    m_notice = new OrvyText(QString(), { 12.5, QFont::Normal, 0, 1.4, &OrvyColors::muted },
                            OrvyText::Mode::Wrap, this);
    // A local variable is enough here, as this text never changes; the four lines above are
    // members because redraw() rewrites them.
    auto *keys = new OrvyText(T(QStringLiteral("present.keys")),
                              { 12, QFont::Normal, 0, 1.4, &OrvyColors::muted },
                              OrvyText::Mode::Wrap, this);
    for (OrvyText *line : { m_position, m_title, m_note, m_notice, keys })
        text->addWidget(line);
    // The stretch gives spare width to the text, and the buttons keep their own size.
    row->addLayout(text, 1);

    m_previous = orvyButton(OrvyButtonRole::Outlined, T(QStringLiteral("present.previous")),
                            QStringLiteral("arrow_back"), this);
    m_next = orvyButton(OrvyButtonRole::Filled, T(QStringLiteral("present.next")),
                        QStringLiteral("arrow_forward"), this);
    m_end = orvyButton(OrvyButtonRole::Text, T(QStringLiteral("present.end")),
                       QStringLiteral("close"), this);
    // The keys belong to the presentation: a focused button must not take
    // Space or Enter from a clicker that sends them.
    for (QPushButton *button : { m_previous, m_next, m_end }) {
        button->setFocusPolicy(Qt::NoFocus);
        row->addWidget(button, 0, Qt::AlignVCenter);
    }

    connect(m_previous, &QPushButton::clicked, state, &PresenterState::previous);
    connect(m_next, &QPushButton::clicked, state, &PresenterState::next);
    // End tells the state, not a window: PresenterWindow closes itself when the state emits
    // finished.
    connect(m_end, &QPushButton::clicked, state, &PresenterState::end);
    // The lines were made empty, so this first call fills them and sets which buttons are enabled.
    redraw();
}

void TeacherPanel::redraw()
{
    m_position->setText(m_state->positionText());
    m_title->setText(m_state->stepTitle());
    // Trimming serves only the test: a note of spaces alone counts as missing and gets the muted
    // placeholder, while a real note is shown with its spacing intact.
    const bool hasNote = !m_state->note().trimmed().isEmpty();
    m_note->setText(hasNote ? m_state->note() : T(QStringLiteral("present.noNote")));
    m_note->setColour(hasNote ? OrvyColorRef(&OrvyColors::ink) : OrvyColorRef(&OrvyColors::muted));
    // No notice and an empty notice are treated alike: the line is hidden and takes no room in the
    // layout.
    const QString notice = m_state->notice().value_or(QString());
    m_notice->setText(notice);
    m_notice->setColour(m_state->noticeIsFailure() ? OrvyColorRef(&OrvyColors::danger)
                                                   : OrvyColorRef(&OrvyColors::muted));
    m_notice->setVisible(!notice.isEmpty());
    m_previous->setEnabled(m_state->canGoBack());
    m_next->setEnabled(m_state->canGoOn());
}

void TeacherPanel::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), OrvyColors::surface());
    // Drawn after the background, which would otherwise cover it: a line one pixel high that sets
    // the panel off from what is above.
    painter.fillRect(QRect(0, 0, width(), 1), OrvyColors::line());
}

} // namespace orvy
