#pragma once

#include <QRect>
#include <QSize>

class QScreen;
class QWidget;

namespace orvy {

// Where the window opens: inside the part of the screen it starts on that
// panels leave free, and maximised on the small screens of classrooms and
// projectors, so every window control is within reach from the first frame.
// All sizes are logical pixels, so a display scaled to 200 % counts half.
struct WindowPlacement
{
    static constexpr QSize kPreferredSize { 1280, 800 };
    // Small enough for 1024×768 at 100 % and 1920×1080 at 200 % (960×540).
    static constexpr QSize kMinimumSize { 960, 540 };
    // Screens this wide or narrower open the window maximised.
    static constexpr int kMaximizeUpToWidth = 1366;

    QRect normalGeometry;
    QSize minimumSize;
    bool maximized = false;

    // From the screen's whole and available geometry alone.
    static WindowPlacement plan(const QRect &screen, const QRect &available);
    // The screen under the pointer (where the user just started the program),
    // else the primary one.
    static QScreen *startScreen();
    // Places `window` on the start screen by plan() and shows it.
    static void show(QWidget &window);
};

} // namespace orvy
