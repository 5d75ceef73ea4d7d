/*
 * Adds the modal flag to the state Qt computes for the widget; name and description are left to
 * the base class.
 */
#include "accessibility/dialog_accessible.h"

#include "widgets/controls/orvy_dialog.h"

namespace orvy {

DialogAccessible::DialogAccessible(OrvyDialog *dialog)
    : QAccessibleWidget(dialog, QAccessible::Dialog)
{
}

QAccessible::State DialogAccessible::state() const
{
    QAccessible::State state = QAccessibleWidget::state();
    state.modal = true;
    return state;
}

} // namespace orvy
