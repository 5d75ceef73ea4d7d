#include "window_placement.h"

#include <QCursor>
#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

namespace orvy {

WindowPlacement WindowPlacement::plan(const QRect &screen, const QRect &available)
{
    WindowPlacement placement;
    // A screen smaller than the minimum still gets the whole window on it.
    placement.minimumSize = kMinimumSize.boundedTo(available.size());
    QRect frame(QPoint(0, 0), kPreferredSize.boundedTo(available.size()));
    frame.moveCenter(available.center());
    placement.normalGeometry = frame;
    placement.maximized = screen.width() <= kMaximizeUpToWidth;
    return placement;
}

QScreen *WindowPlacement::startScreen()
{
    if (QScreen *underPointer = QGuiApplication::screenAt(QCursor::pos()))
        return underPointer;
    return QGuiApplication::primaryScreen();
}

void WindowPlacement::show(QWidget &window)
{
    QScreen *screen = startScreen();
    if (!screen) {
        window.show();
        return;
    }
    const WindowPlacement placement = plan(screen->geometry(), screen->availableGeometry());
    window.setScreen(screen);
    window.setMinimumSize(placement.minimumSize);
    // The normal geometry is what a restore brings back, and where the window
    // stays when no window manager maximises it.
    window.setGeometry(placement.normalGeometry);
    if (placement.maximized)
        window.showMaximized();
    else
        window.show();
}

} // namespace orvy
