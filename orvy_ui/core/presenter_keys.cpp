#include "core/presenter_keys.h"

namespace orvy {

PresenterKeys::Action PresenterKeys::action(int key, Qt::KeyboardModifiers modifiers)
{
    // A chord (Ctrl+Right moves a word in a field) is someone else's.
    if (modifiers & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier))
        return Action::None;
    switch (key) {
    case Qt::Key_PageDown:
    case Qt::Key_Right:
        return Action::Next;
    case Qt::Key_PageUp:
    case Qt::Key_Left:
        return Action::Previous;
    case Qt::Key_Escape:
        return Action::End;
    default:
        return Action::None;
    }
}

} // namespace orvy
