#pragma once

#include <QAccessibleWidget>
#include <QHash>
#include <QPointer>

namespace orvy {

class OrvySegmentedButtons;

// A row of segmented choices reads as a group of radio buttons, one child per
// segment, the selected one checked. The focus a reader follows is on the
// selected segment, since that is where the arrow keys act.
class SegmentedAccessible : public QAccessibleWidget
{
public:
    explicit SegmentedAccessible(OrvySegmentedButtons *buttons);
    ~SegmentedAccessible() override;

    QAccessible::Role role() const override;
    int childCount() const override;
    QAccessibleInterface *child(int index) const override;
    int indexOfChild(const QAccessibleInterface *child) const override;
    QAccessibleInterface *childAt(int x, int y) const override;
    QAccessibleInterface *focusChild() const override;

private:
    OrvySegmentedButtons *buttons() const;

    // Made on demand, owned by Qt's registry, given back on destruction.
    mutable QHash<int, QAccessible::Id> m_children;
};

// One segment: a radio button that is checked when selected and is chosen
// with the press action, as with a click.
class SegmentAccessible : public QAccessibleInterface, public QAccessibleActionInterface
{
public:
    SegmentAccessible(OrvySegmentedButtons *buttons, int index);

    bool isValid() const override;
    QObject *object() const override;
    QWindow *window() const override;
    QAccessibleInterface *parent() const override;
    QAccessibleInterface *child(int index) const override;
    int childCount() const override;
    int indexOfChild(const QAccessibleInterface *child) const override;
    QAccessibleInterface *childAt(int x, int y) const override;
    QString text(QAccessible::Text kind) const override;
    void setText(QAccessible::Text kind, const QString &text) override;
    QRect rect() const override;
    QAccessible::Role role() const override;
    QAccessible::State state() const override;
    void *interface_cast(QAccessible::InterfaceType type) override;

    QStringList actionNames() const override;
    void doAction(const QString &actionName) override;
    QStringList keyBindingsForAction(const QString &actionName) const override;

    int index() const { return m_index; }

private:
    QPointer<OrvySegmentedButtons> m_buttons;
    int m_index;
};

// Keeps readers in step with the control: the segments whose checked state
// changed, and the focus on the newly selected segment while the control has
// the keyboard.
void notifySegmentSelected(OrvySegmentedButtons *buttons, int previous, int selected);
void notifySegmentFocused(OrvySegmentedButtons *buttons);

} // namespace orvy
