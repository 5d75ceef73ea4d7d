/*
 * Presents a checkable button to screen readers as one that expands. setAccessibleDisclosure()
 * marks the button with a property, which isAccessibleDisclosure() reads back, and sends a state
 * change on each toggle. The interface reads the checked state from the button whenever it is
 * asked, so it keeps no copy that could fall behind.
 */
#include "accessibility/disclosure_accessible.h"

#include "accessibility/accessible_events.h"

#include <QAbstractButton>

namespace orvy {

namespace {
constexpr const char *kDisclosureProperty = "orvyDisclosure";
}

DisclosureAccessible::DisclosureAccessible(QAbstractButton *button)
    : QAccessibleWidget(button, QAccessible::Button)
{
}

QAbstractButton *DisclosureAccessible::button() const
{
    return static_cast<QAbstractButton *>(widget());
}

QString DisclosureAccessible::text(QAccessible::Text kind) const
{
    // An accessible name set on the button wins; without one, the button's own text is the name.
    if (kind == QAccessible::Name && widget()->accessibleName().isEmpty())
        return button()->text();
    return QAccessibleWidget::text(kind);
}

QAccessible::State DisclosureAccessible::state() const
{
    QAccessible::State state = QAccessibleWidget::state();
    state.expandable = true;
    state.expanded = button()->isChecked();
    state.collapsed = !button()->isChecked();
    return state;
}

QStringList DisclosureAccessible::actionNames() const
{
    return QStringList { pressAction() } + QAccessibleWidget::actionNames();
}

void DisclosureAccessible::doAction(const QString &actionName)
{
    if (actionName == pressAction() && widget()->isEnabled())
        button()->click();
    else
        QAccessibleWidget::doAction(actionName);
}

void setAccessibleDisclosure(QAbstractButton *button)
{
    button->setProperty(kDisclosureProperty, true);
    QObject::connect(button, &QAbstractButton::toggled, button, [button] {
        // In a change event these bits say which states flipped, not their new values. Expanded
        // and collapsed are opposites, so each toggle flips both.
        QAccessible::State changed;
        changed.expanded = true;
        changed.collapsed = true;
        QAccessibleStateChangeEvent event(button, changed);
        sendAccessibleEvent(&event);
    });
}

bool isAccessibleDisclosure(const QWidget *widget)
{
    return widget->property(kDisclosureProperty).toBool();
}

} // namespace orvy
