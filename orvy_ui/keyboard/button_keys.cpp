/*
 * An event filter on the whole application turns plain Enter on a focused button into a click.
 */
#include "keyboard/button_keys.h"

#include <QAbstractButton>
#include <QApplication>
#include <QKeyEvent>

namespace orvy {

ButtonKeys &ButtonKeys::instance()
{
    static ButtonKeys *keys = new ButtonKeys;
    return *keys;
}

ButtonKeys::ButtonKeys()
    : QObject(qApp)
{
    qApp->installEventFilter(this);
}

bool ButtonKeys::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() != QEvent::KeyPress)
        return QObject::eventFilter(watched, event);
    auto *button = qobject_cast<QAbstractButton *>(watched);
    const auto *key = static_cast<QKeyEvent *>(event);
    const bool enter = key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
    // Enter on the number pad carries KeypadModifier; dropped here, it counts as unmodified.
    const Qt::KeyboardModifiers modifiers = key->modifiers() & ~Qt::KeypadModifier;
    if (!button || !enter || modifiers != Qt::NoModifier || !button->hasFocus())
        return QObject::eventFilter(watched, event);
    // A held key clicks once; its repeats are still swallowed below.
    if (button->isEnabled() && !key->isAutoRepeat())
        button->click();
    return true;
}

} // namespace orvy
