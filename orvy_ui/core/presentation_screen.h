#pragma once

#include <QList>
#include <QString>

#include <optional>

class QScreen;

namespace orvy {

// Which screen a presentation (a model, the course, a lesson) goes to. In a
// classroom the launcher stays on the teacher's screen and the presentation
// fills the projector: so with two screens it is the one the window is not on
// (the second screen), with one it is that one. With more, a screen other than
// the window's and, among those, one that is not the primary (the desk's own)
// comes first.
class PresentationScreen
{
public:
    struct Screen
    {
        QString name;
        bool primary = false;
    };

    // `screens` in the system's order; `windowScreen` the name of the screen
    // the launcher's window is on. None only when there is no screen at all.
    static std::optional<QString> choose(const QList<Screen> &screens, const QString &windowScreen);
    // The same for the screens the application sees now.
    static std::optional<QString> chooseNow(const QString &windowScreen);
    // The same for the screens given, the teacher's being `current`; null only
    // when there is none.
    static QScreen *choose(const QList<QScreen *> &screens, QScreen *current);
    // The index in a list of `count` screens, the teacher's at `current`
    // (-1 when unknown), when no screen is primary.
    static int choose(int count, int current);
};

} // namespace orvy
