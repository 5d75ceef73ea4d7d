/*
 * Picks the screen a presentation fills, given the one the launcher window is on. One rule
 * decides, in the overload that takes names and primary flags. The others turn QScreen pointers or
 * a bare count into such a list, then turn the chosen name back into a pointer or an index.
 */
#include "core/presentation_screen.h"

#include <QGuiApplication>
#include <QScreen>

namespace orvy {

namespace {

QList<PresentationScreen::Screen> named(const QList<QScreen *> &screens)
{
    QList<PresentationScreen::Screen> out;
    const QScreen *primary = QGuiApplication::primaryScreen();
    for (const QScreen *screen : screens)
        out.append({ screen->name(), screen == primary });
    return out;
}

} // namespace

std::optional<QString> PresentationScreen::choose(const QList<Screen> &screens,
                                                  const QString &windowScreen)
{
    std::optional<QString> other;
    for (const Screen &screen : screens) {
        if (screen.name == windowScreen)
            continue;
        if (!screen.primary)
            return screen.name;
        // Only the primary gets this far; it is kept in case no later screen beats it.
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
    return choose(named(QGuiApplication::screens()), windowScreen);
}

QScreen *PresentationScreen::choose(const QList<QScreen *> &screens, QScreen *current)
{
    const std::optional<QString> name
        = choose(named(screens), current ? current->name() : QString());
    for (QScreen *screen : screens) {
        if (name && screen->name() == *name)
            return screen;
    }
    return nullptr;
}

int PresentationScreen::choose(int count, int current)
{
    // Positions serve as names. An unknown current counts as screen 0, so two screens with current
    // -1 give 1; no screens give -1.
    QList<Screen> screens;
    for (int i = 0; i < count; ++i)
        screens.append({ QString::number(i), false });
    const std::optional<QString> name = choose(
        screens, current >= 0 && current < count ? QString::number(current) : QString::number(0));
    return name ? name->toInt() : -1;
}

} // namespace orvy
