#pragma once

#include <QAccessible>
#include <QMetaObject>

#include <functional>

class QAccessibleInterface;
class QWidget;

namespace orvy {

// Builds the accessible interface of one widget.
using AccessibleMaker = std::function<QAccessibleInterface *(QWidget *widget)>;

// From now on every widget of `type` is given the interface `maker` builds; so
// is every subclass that has no maker of its own (Qt asks for the most derived
// class first, then walks up).
void registerAccessible(const QMetaObject &type, AccessibleMaker maker);

// The usual case: `Interface` has a constructor taking a `Widget *`.
template<class Widget, class Interface> void registerAccessible()
{
    registerAccessible(Widget::staticMetaObject, [](QWidget *widget) {
        return new Interface(static_cast<Widget *>(widget));
    });
}

// Registers at load time, from the file that defines the widget:
//   const orvy::AccessibleRegistration kAccessible{MyWidget::staticMetaObject,
//   makeMyWidgetAccessible};
struct AccessibleRegistration
{
    AccessibleRegistration(const QMetaObject &type, AccessibleMaker maker);
};

// Hands Qt the factory that answers for every registered class. Called once by
// the application before its first window; later calls change nothing.
void installAccessibleFactory();

// A plain container (a toolbar, an error panel, a brand mark) that should read
// as `role` rather than as an anonymous filler. Interfaces are made once and
// kept, so set this before the widget is first shown.
void setAccessibleRole(QWidget *widget, QAccessible::Role role);

} // namespace orvy
