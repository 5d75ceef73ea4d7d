/*
 * Reads the checked state from the button on each query and routes both the toggle and the press
 * action through click(), while other action names go on to QAccessibleWidget.
 */
#include "accessibility/switch_accessible.h"

#include <QAbstractButton>

namespace orvy {

SwitchAccessible::SwitchAccessible(QAbstractButton *button)
    : QAccessibleWidget(button, QAccessible::CheckBox)
{
}

QAbstractButton *SwitchAccessible::button() const
{
    return static_cast<QAbstractButton *>(widget());
}

QAccessible::State SwitchAccessible::state() const
{
    QAccessible::State state = QAccessibleWidget::state();
    state.checkable = true;
    state.checked = button()->isChecked();
    return state;
}

QStringList SwitchAccessible::actionNames() const
{
    return QStringList { toggleAction(), pressAction() } + QAccessibleWidget::actionNames();
}

void SwitchAccessible::doAction(const QString &actionName)
{
    if (actionName == toggleAction() || actionName == pressAction()) {
        // A disabled switch swallows the action: the return below still runs, so the base class
        // does not get to handle it.
        if (widget()->isEnabled())
            button()->click();
        return;
    }
    QAccessibleWidget::doAction(actionName);
}

} // namespace orvy
