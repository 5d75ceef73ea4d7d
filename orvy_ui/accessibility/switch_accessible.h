#pragma once

#include <QAccessibleWidget>

class QAbstractButton;

namespace orvy {

// An on/off switch: a check box to readers, checked while on. Qt's own
// interface toggles a button for the "toggle" action without a click, so the
// switch moved but the setting behind it never heard of it; here both
// "toggle" and "press" are a click, exactly what the mouse and the keyboard do.
class SwitchAccessible : public QAccessibleWidget
{
public:
    explicit SwitchAccessible(QAbstractButton *button);

    QAccessible::State state() const override;
    QStringList actionNames() const override;
    void doAction(const QString &actionName) override;

private:
    QAbstractButton *button() const;
};

} // namespace orvy
