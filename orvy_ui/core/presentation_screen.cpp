#include "core/presentation_screen.h"

#include <QGuiApplication>
#include <QScreen>

namespace orvy {

std::optional<QString> PresentationScreen::choose(const QList<Screen> &screens,
                                                  const QString &windowScreen)
{
    std::optional<QString> other;
    for (const Screen &screen : screens) {
        if (screen.name == windowScreen)
            continue;
        if (!screen.primary)
            return screen.name;
        if (!other)
            other = screen.name;
    }
    if (other)
        return other;
    if (!screens.isEmpty())
        return screens.first().name;
    return std::nullopt;
}

std::optional<QString> PresentationScreen::chooseNow(const QString &windowScreen)
{
    QList<Screen> screens;
    const QScreen *primary = QGuiApplication::primaryScreen();
    for (const QScreen *screen : QGuiApplication::screens())
        screens.append({ screen->name(), screen == primary });
    return choose(screens, windowScreen);
}

} // namespace orvy
