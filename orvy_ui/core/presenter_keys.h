#pragma once

#include <Qt>

namespace orvy {

// What a key does while a lesson is presented. Presentation clickers send
// Page Down and Page Up; a keyboard's arrows do the same; Escape ends, as it
// ends every full-screen show.
class PresenterKeys
{
public:
    enum class Action { None, Next, Previous, End };

    static Action action(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier);
};

} // namespace orvy
