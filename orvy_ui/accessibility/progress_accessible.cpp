/*
 * Answers each question about painted progress by asking a callback for a fresh ProgressState, so
 * no value is stored here that could fall behind the widget. The indeterminate flag of that state
 * steers the answers: it blanks the value text, zeroes the range and raises the busy state. A
 * widget that paints its own progress calls notifyProgressChanged() after a move, which prompts a
 * reader to ask again.
 */
#include "accessibility/progress_accessible.h"

#include "accessibility/accessible_events.h"
#include "core/i18n.h"

#include <QWidget>

namespace orvy {

ProgressAccessible::ProgressAccessible(QWidget *widget, StateSource source)
    : QAccessibleWidget(widget, QAccessible::ProgressBar)
    , m_source(std::move(source))
{
}

QString ProgressAccessible::text(QAccessible::Text kind) const
{
    switch (kind) {
    case QAccessible::Name:
        if (!widget()->accessibleName().isEmpty())
            return widget()->accessibleName();
        return I18n::t(QStringLiteral("common.loading"));
    case QAccessible::Value:
        return current().indeterminate ? QString() : current().valueText;
    default:
        return QAccessibleWidget::text(kind);
    }
}

QAccessible::State ProgressAccessible::state() const
{
    QAccessible::State state = QAccessibleWidget::state();
    state.readOnly = true;
    if (current().indeterminate) {
        state.busy = true;
        // AT-SPI has an "indeterminate" state, and Qt's bridge sets it from
        // the mixed check state; that is how a reader learns there is no value.
        state.checkStateMixed = true;
    }
    return state;
}

void *ProgressAccessible::interface_cast(QAccessible::InterfaceType type)
{
    // The value interface is a second base class at its own address, so the pointer has to become
    // that base before it turns into a void pointer.
    if (type == QAccessible::ValueInterface)
        return static_cast<QAccessibleValueInterface *>(this);
    return QAccessibleWidget::interface_cast(type);
}

QVariant ProgressAccessible::currentValue() const
{
    // One snapshot serves both the flag and the number, so they cannot disagree. A value of 46 is
    // given as 46.0; indeterminate work gives 0.0, as do both ends of its range.
    const ProgressState state = current();
    return state.indeterminate ? QVariant(0.0) : QVariant(state.value);
}

void ProgressAccessible::setCurrentValue(const QVariant &)
{
    // Progress is shown, not set.
}

QVariant ProgressAccessible::maximumValue() const
{
    const ProgressState state = current();
    return state.indeterminate ? QVariant(0.0) : QVariant(state.maximum);
}

QVariant ProgressAccessible::minimumValue() const
{
    const ProgressState state = current();
    return state.indeterminate ? QVariant(0.0) : QVariant(state.minimum);
}

QVariant ProgressAccessible::minimumStepSize() const
{
    return QVariant(0.0);
}

void notifyProgressChanged(QWidget *widget, double value)
{
    QAccessibleValueChangeEvent event(widget, value);
    sendAccessibleEvent(&event);
}

} // namespace orvy
