/*
 * Builds one key-value row from two text widgets in a horizontal layout; everything happens in the
 * constructor.
 */
#include "widgets/components/orvy_field_row.h"

#include "widgets/components/orvy_text.h"

#include <QHBoxLayout>

namespace orvy {

OrvyFieldRow::OrvyFieldRow(const QString &label, const QString &value, bool selectable,
                           const OrvyColorRef &valueColor, QWidget *parent)
    : QWidget(parent)
{
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 6, 0, 6);
    row->setSpacing(0);

    m_label = new OrvyText(label, { 13, QFont::Normal, 0, 1.55, &OrvyColors::muted });
    m_label->setFixedWidth(kLabelWidth);
    row->addWidget(m_label, 0, Qt::AlignTop);

    const OrvyTextLook valueLook { 13, QFont::Normal, 0, 1.55, valueColor };
    m_value = new OrvyText(value, valueLook);
    m_value->setSelectable(selectable);
    // Stretch 1 against the label's 0 gives the value all width beyond the label, so a 400-wide
    // row leaves it 268.
    row->addWidget(m_value, 1, Qt::AlignTop);
}

} // namespace orvy
