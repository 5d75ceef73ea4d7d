#pragma once

#include <QList>

class QScreen;

namespace orvy {

// Which screen a lesson is shown on: with a second screen (a projector beside
// the teacher's display) the first one that is not the teacher's, otherwise
// the teacher's own.
class PresentationScreen
{
public:
    // The index in a list of `count` screens, the teacher's at `current`
    // (-1 when unknown).
    static int choose(int count, int current);
    // The same for the screens the system has; null only when it has none.
    static QScreen *choose(const QList<QScreen *> &screens, QScreen *current);
};

} // namespace orvy
