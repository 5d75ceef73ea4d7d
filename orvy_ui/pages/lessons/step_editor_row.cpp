/*
 * Builds one lesson step as a label with three icon buttons above a note field, and turns clicks
 * and typing into signals that carry the row's index. The row changes nothing in the lesson
 * itself: whoever receives a signal has to apply it. Index and label are fixed at construction, so
 * a row whose step has moved must be built anew.
 */
#include "pages/lessons/step_editor_row.h"

#include "core/i18n.h"
#include "core/palette.h"
#include "widgets/components/orvy_text.h"
#include "widgets/orvy_buttons.h"

#include <QHBoxLayout>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace orvy {

StepEditorRow::StepEditorRow(int index, const QString &name, const QString &note, bool first,
                             bool last, QWidget *parent)
    : QWidget(parent)
{
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(6);
    auto *top = new QHBoxLayout;
    top->setSpacing(4);
    // The index counts from 0 and the label from 1: index 0 is shown as 1, while the signals still
    // send 0.
    const QString label = T(QStringLiteral("lessons.stepLabel"), { index + 1, name });
    m_name = new OrvyText(label, { 14, QFont::DemiBold, 0, 1.4, &OrvyColors::ink },
                          OrvyText::Mode::Elide, this);
    top->addWidget(m_name, 1);
    m_up
        = orvyIconButton(QStringLiteral("expand_less"),
                         T(QStringLiteral("lessons.moveUp")) + QStringLiteral(" · ") + label, this);
    m_down = orvyIconButton(QStringLiteral("expand_more"),
                            T(QStringLiteral("lessons.moveDown")) + QStringLiteral(" · ") + label,
                            this);
    m_remove = orvyIconButton(
        QStringLiteral("delete_outline"),
        T(QStringLiteral("lessons.removeStep")) + QStringLiteral(" · ") + label, this);
    // With both flags set, as for a lesson of one step, only removal stays enabled.
    m_up->setEnabled(!first);
    m_down->setEnabled(!last);
    top->addWidget(m_up);
    top->addWidget(m_down);
    top->addWidget(m_remove);
    column->addLayout(top);

    m_note = new QPlainTextEdit(this);
    m_note->setPlainText(note);
    m_note->setPlaceholderText(T(QStringLiteral("lessons.note")));
    m_note->setAccessibleName(T(QStringLiteral("lessons.note")) + QStringLiteral(" · ") + label);
    // Tab leaves the field instead of typing a tab, so the keyboard can get past the note.
    m_note->setTabChangesFocus(true);
    m_note->setFixedHeight(64);
    column->addWidget(m_note);

    // Connected after the note is filled in, so building a row emits no noteEdited.
    connect(m_note, &QPlainTextEdit::textChanged, this,
            [this, index] { Q_EMIT noteEdited(index, m_note->toPlainText()); });
    connect(m_up, &QPushButton::clicked, this, [this, index] { Q_EMIT upClicked(index); });
    connect(m_down, &QPushButton::clicked, this, [this, index] { Q_EMIT downClicked(index); });
    connect(m_remove, &QPushButton::clicked, this, [this, index] { Q_EMIT removeClicked(index); });
}

} // namespace orvy
