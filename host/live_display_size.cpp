#include "live_display_size.h"

#include "window_placement.h"

#include "common/launcher_look.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QList>
#include <QPointer>
#include <QScreen>
#include <QWidget>
#include <QWindow>

#include <QtGui/private/qhighdpiscaling_p.h>

namespace orvy {

namespace {

// QWidget::destroy() is the one call that lets a widget give up its native
// window and keep everything else; it is protected, so it is reached through a
// pointer to the member taken in a class derived from QWidget.
struct NativeWindowRelease : QWidget
{
    static void release(QWidget *widget) { (widget->*(&NativeWindowRelease::destroy))(true, true); }
};

// A top-level window that had a native window before the change.
struct Reopen
{
    QPointer<QWidget> widget;
    bool visible = false;
    Qt::WindowStates states;
    // The widget that has the window's focus, active or not.
    QPointer<QWidget> focus;
};

// Pop-ups and tool tips are shown again by whatever opens them next.
bool reopensByItself(const QWidget *widget)
{
    const Qt::WindowType type = widget->windowType();
    return type == Qt::Popup || type == Qt::ToolTip;
}

void placeMainWindow(QWidget &window, QScreen *screen, Qt::WindowStates states)
{
    const WindowPlacement placement = screen
        ? WindowPlacement::plan(screen->geometry(), screen->availableGeometry())
        : WindowPlacement { window.normalGeometry(), window.minimumSize(), false };
    if (screen)
        window.setScreen(screen);
    window.setMinimumSize(placement.minimumSize);
    window.setGeometry(placement.normalGeometry);
    if (states.testFlag(Qt::WindowFullScreen))
        window.showFullScreen();
    else if (states.testFlag(Qt::WindowMaximized) || placement.maximized)
        window.showMaximized();
    else
        window.show();
}

} // namespace

std::optional<qint64> LiveDisplaySize::apply(QWidget &mainWindow, int percent)
{
    if (!LauncherLook::isScale(percent))
        return std::nullopt;
    QElapsedTimer away;
    away.start();
    QScreen *screen = mainWindow.screen();
    const QPointer<QWidget> active = QApplication::activeWindow();
    QList<Reopen> reopen;
    for (QWidget *widget : QApplication::topLevelWidgets()) {
        // A window never shown has no native window yet and takes the new
        // scale when it is first shown.
        if (!widget->windowHandle())
            continue;
        reopen.append({ widget, widget->isVisible() && !reopensByItself(widget),
                        widget->windowState(), widget->focusWidget() });
        // Hidden first: a widget that still counts as shown would not show again.
        widget->hide();
        NativeWindowRelease::release(widget);
    }
    // What may remain are windows that never had a native counterpart, such as
    // the web view's offscreen render window: Qt warns about them, but they
    // draw at the ratio of the widget window they live in, made anew below.
    QHighDpiScaling::setGlobalFactor(percent / 100.0);
    qputenv("QT_SCALE_FACTOR", LauncherLook::scaleFactorText(percent));
    for (const Reopen &window : reopen) {
        if (!window.widget || !window.visible)
            continue;
        if (window.widget == &mainWindow) {
            placeMainWindow(mainWindow, screen, window.states);
        } else {
            window.widget->setWindowState(window.states);
            window.widget->show();
        }
        if (window.focus && window.focus->isVisible())
            window.focus->setFocus(Qt::OtherFocusReason);
    }
    if (active && active->isVisible())
        active->activateWindow();
    return away.elapsed();
}

} // namespace orvy
