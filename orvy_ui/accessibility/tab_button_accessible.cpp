/*
 * Lets a button act as a page tab although the button itself does not know whether it is selected:
 * the owner supplies a callback, and state() asks it on each query. Since the selection is only
 * read on request, the owner has to call notifySelectedChanged() when it changes, or readers are
 * not told.
 */
#include "accessibility/tab_button_accessible.h"

#include "accessibility/accessible_events.h"

#include <QAbstractButton>

namespace orvy {

TabButtonAccessible::TabButtonAccessible(QAbstractButton *button, SelectedSource selected)
    : QAccessibleWidget(button, QAccessible::PageTab)
    , m_selected(std::move(selected))
{
}

QAbstractButton *TabButtonAccessible::button() const
{
    return static_cast<QAbstractButton *>(widget());
}

QString TabButtonAccessible::text(QAccessible::Text kind) const
{
    switch (kind) {
    case QAccessible::Name:
        return widget()->accessibleName().isEmpty() ? button()->text() : widget()->accessibleName();
    case QAccessible::Accelerator:
        return button()->shortcut().toString(QKeySequence::NativeText);
    default:
        return QAccessibleWidget::text(kind);
    }
}

QAccessible::State TabButtonAccessible::state() const
{
    QAccessible::State state = QAccessibleWidget::state();
    state.selectable = true;
    // An empty callback counts as not selected; calling an empty std::function would throw.
    state.selected = m_selected && m_selected();
    state.pressed = button()->isDown();
    return state;
}

QStringList TabButtonAccessible::actionNames() const
{
    QStringList names = QAccessibleWidget::actionNames();
    // Press goes ahead of the base class's actions, and is added only while doAction() would carry
    // it out as a click.
    if (widget()->isEnabled())
        names.prepend(pressAction());
    return names;
}

void TabButtonAccessible::doAction(const QString &actionName)
{
    if (actionName == pressAction() && widget()->isEnabled()) {
        button()->click();
        return;
    }
    QAccessibleWidget::doAction(actionName);
}

QStringList TabButtonAccessible::keyBindingsForAction(const QString &actionName) const
{
    // Without a shortcut the question goes to the base class, so no empty key name is listed.
    if (actionName == pressAction() && !button()->shortcut().isEmpty())
        return { button()->shortcut().toString(QKeySequence::NativeText) };
    return QAccessibleWidget::keyBindingsForAction(actionName);
}

void notifySelectedChanged(QWidget *widget, bool selected)
{
    QAccessibleEvent event(widget,
                           selected ? QAccessible::SelectionAdd : QAccessible::SelectionRemove);
    sendAccessibleEvent(&event);
}

} // namespace orvy
