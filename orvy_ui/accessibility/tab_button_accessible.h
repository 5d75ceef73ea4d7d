#pragma once

#include <QAccessibleWidget>

#include <functional>

class QAbstractButton;

namespace orvy {

// A button that is one entry of a set of which one is current (a sidebar
// entry, a tab): a page tab that is selectable and says whether it is the
// selected one; pressing it is a click, and its keyboard shortcut is reported.
class TabButtonAccessible : public QAccessibleWidget
{
public:
    using SelectedSource = std::function<bool()>;

    TabButtonAccessible(QAbstractButton *button, SelectedSource selected);

    QString text(QAccessible::Text kind) const override;
    QAccessible::State state() const override;

    QStringList actionNames() const override;
    void doAction(const QString &actionName) override;
    QStringList keyBindingsForAction(const QString &actionName) const override;

private:
    QAbstractButton *button() const;

    SelectedSource m_selected;
};

// Tells readers that `widget` became, or stopped being, the selected entry.
void notifySelectedChanged(QWidget *widget, bool selected);

} // namespace orvy
