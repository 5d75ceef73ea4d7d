#include "core/presentation_screen.h"

#include <QScreen>

namespace orvy {

int PresentationScreen::choose(int count, int current)
{
    if (count <= 0)
        return -1;
    if (current < 0 || current >= count)
        current = 0;
    if (count == 1)
        return current;
    return current == 0 ? 1 : 0;
}

QScreen *PresentationScreen::choose(const QList<QScreen *> &screens, QScreen *current)
{
    const int at = choose(int(screens.size()), int(screens.indexOf(current)));
    return at < 0 ? nullptr : screens.at(at);
}

} // namespace orvy
