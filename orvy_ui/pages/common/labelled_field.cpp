/*
 * Stacks a label, a line edit, a help line and an error line in one column and keeps the lower two
 * in step: at most one of them shows, the error winning over the help. setHelp() and setError()
 * store their own text first and then work out visibility from both texts, so they can be called
 * in either order.
 */
#include "pages/common/labelled_field.h"

#include "accessibility/text_accessible.h"
#include "core/palette.h"
#include "widgets/components/orvy_text.h"

#include <QLineEdit>
#include <QVBoxLayout>

namespace orvy {

LabelledField::LabelledField(const QString &label, QWidget *parent)
    : QWidget(parent)
{
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(6);
    m_label = new OrvyText(label, OrvyTextLook { 12, QFont::Medium, 0, 1.4, &OrvyColors::muted },
                           OrvyText::Mode::Elide, this);
    column->addWidget(m_label);
    m_edit = new QLineEdit(this);
    m_edit->setAccessibleName(label);
    column->addWidget(m_edit);
    m_help = new OrvyText(QString(), OrvyTextLook { 12, QFont::Normal, 0, 1.5, &OrvyColors::faint },
                          OrvyText::Mode::Wrap, this);
    m_help->hide();
    column->addWidget(m_help);
    m_error
        = new OrvyText(QString(), OrvyTextLook { 12, QFont::Normal, 0, 1.5, &OrvyColors::danger },
                       OrvyText::Mode::Wrap, this);
    m_error->hide();
    // An error appears after the user acted (a wrong PIN, a malformed colour);
    // a reader says it at once instead of leaving it to be found.
    setAccessibleAlert(m_error);
    column->addWidget(m_error);
}

void LabelledField::setText(const QString &text)
{
    if (m_edit->text() != text)
        m_edit->setText(text);
}

void LabelledField::setHelp(const QString &help)
{
    m_help->setText(help);
    // Help given while an error stands is stored but stays hidden; setError() with an empty text
    // brings it out.
    m_help->setVisible(!help.isEmpty() && m_error->text().isEmpty());
    updateDescription();
}

void LabelledField::setError(const QString &error)
{
    if (m_error->text() == error)
        return;
    m_error->setText(error);
    m_error->setVisible(!error.isEmpty());
    m_help->setVisible(error.isEmpty() && !m_help->text().isEmpty());
    updateDescription();
}

void LabelledField::updateDescription()
{
    // Decided by the error's text rather than by isVisible(), which is also false while a parent
    // is hidden.
    m_edit->setAccessibleDescription(m_error->text().isEmpty() ? m_help->text() : m_error->text());
}

} // namespace orvy
