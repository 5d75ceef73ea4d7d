/*
 * Lays out label, control and optional value text from left to right and names the control for
 * screen readers. The layout makes the control a child of the row, so the row deletes it.
 */
#include "pages/settings/setting_row.h"

#include "accessibility/combo_label.h"
#include "widgets/components/orvy_text.h"

#include <QComboBox>
#include <QHBoxLayout>

namespace orvy {

namespace {

constexpr int kLabelWidth = 132;
constexpr int kValueWidth = 76;

} // namespace

SettingRow::SettingRow(const QString &label, QWidget *control, Fit fit, bool withValue,
                       QWidget *parent)
    : QWidget(parent)
    , m_control(control)
{
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 4, 0, 4);
    row->setSpacing(12);
    if (!label.isEmpty()) {
        m_label = new OrvyText(label, { 13, QFont::Normal, 0, 1.55, &OrvyColors::ink });
        // Equal minimum and maximum fix the width, so the controls of stacked Fill rows start at
        // the same place: 132 + 12 = 144 from the left.
        m_label->setMinimumWidth(fit == Fit::Fill ? kLabelWidth : 0);
        m_label->setMaximumWidth(fit == Fit::Fill ? kLabelWidth : QWIDGETSIZE_MAX);
        // With Fit::Right the label takes the spare width and so pushes the control to the right
        // end.
        row->addWidget(m_label, fit == Fit::Right ? 1 : 0, Qt::AlignVCenter);
        control->setAccessibleName(label);
    }
    if (fit == Fit::Fill)
        row->addWidget(control, 1, Qt::AlignVCenter);
    else
        row->addWidget(control, 0, Qt::AlignRight | Qt::AlignVCenter);
    // After the control has its place: the label Qt relates goes beside it.
    if (auto *combo = qobject_cast<QComboBox *>(control); combo && !label.isEmpty())
        labelComboBox(combo, label);
    if (withValue) {
        m_value = new OrvyText(QString(), { 13, QFont::DemiBold, 0, 1.55, &OrvyColors::ink },
                               OrvyText::Mode::SingleLine);
        m_value->setAlignment(Qt::AlignRight);
        // A fixed width keeps the control from resizing as the text changes: a labelled Fill row
        // 600 wide leaves it 600 - 132 - 76 - 24 = 368.
        m_value->setFixedWidth(kValueWidth);
        row->addWidget(m_value, 0, Qt::AlignVCenter);
    }
}

} // namespace orvy
