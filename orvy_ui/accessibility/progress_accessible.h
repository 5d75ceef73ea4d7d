#pragma once

#include <QAccessibleWidget>

#include <functional>

namespace orvy {

// What a progress indicator shows at one moment.
struct ProgressState
{
    double value = 0;
    double minimum = 0;
    double maximum = 0;
    // Work is going on but nobody knows how much is left (a spinner, a bar
    // that runs without an end).
    bool indeterminate = false;
    // The value as the bar would write it ("46%"); empty for none.
    QString valueText;
};

// A progress bar, a busy spinner or any widget that paints progress: role
// progress bar, the value through the value interface, and for work without a
// known end the busy and indeterminate states and no value. Its name is its
// accessible name, else "Loading…" in the language in force.
class ProgressAccessible : public QAccessibleWidget, public QAccessibleValueInterface
{
public:
    using StateSource = std::function<ProgressState()>;

    ProgressAccessible(QWidget *widget, StateSource source);

    QString text(QAccessible::Text kind) const override;
    QAccessible::State state() const override;
    void *interface_cast(QAccessible::InterfaceType type) override;

    QVariant currentValue() const override;
    void setCurrentValue(const QVariant &value) override;
    QVariant maximumValue() const override;
    QVariant minimumValue() const override;
    QVariant minimumStepSize() const override;

private:
    ProgressState current() const { return m_source(); }

    StateSource m_source;
};

// Tells a reader that a painted progress indicator moved (QProgressBar does
// this by itself).
void notifyProgressChanged(QWidget *widget, double value);

} // namespace orvy
