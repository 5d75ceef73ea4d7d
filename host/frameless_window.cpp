/*
 * Gives a window without a system frame its resize borders. An application-wide event filter picks
 * out the events of this window's native handle: moves with no button held choose a cursor from
 * the edges under the pointer, and a left press on an edge hands the resize to the window system.
 * The cursor is an override for the whole application, so a flag records whether this window has
 * one in place.
 */
#include "frameless_window.h"

#include "window_placement.h"

#include <QAccessibleWidget>
#include <QApplication>
#include <QMouseEvent>
#include <QWindow>

namespace orvy {

namespace {

// A plain widget reads as an anonymous filler; the program's window reads as
// a window (a frame), so a screen reader names it when it becomes active.
QAccessibleInterface *windowAccessible(const QString &className, QObject *object)
{
    // Null leaves other classes to the remaining accessibility factories.
    if (className != QLatin1String(OrvyFramelessWindow::staticMetaObject.className()))
        return nullptr;
    return new QAccessibleWidget(static_cast<QWidget *>(object), QAccessible::Window);
}

} // namespace

OrvyFramelessWindow::OrvyFramelessWindow(QWidget *parent)
    : QWidget(parent)
{
    // A static initialiser, so the factory is installed once however many windows are made.
    static const bool accessibleAsWindow = [] {
        QAccessible::installFactory(&windowAccessible);
        return true;
    }();
    Q_UNUSED(accessibleAsWindow);
    setWindowFlag(Qt::FramelessWindowHint);
    setWindowTitle(QStringLiteral("Brisvel ORVY"));
    // WindowPlacement fits both to the screen the window opens on.
    setMinimumSize(WindowPlacement::kMinimumSize);
    resize(WindowPlacement::kPreferredSize);
    // The interface's widgets cover the whole window, so the edges are watched
    // at the native window before any child sees the pointer.
    qApp->installEventFilter(this);
}

OrvyFramelessWindow::~OrvyFramelessWindow()
{
    // The override belongs to the application and would otherwise outlast the window.
    if (m_cursorOverridden)
        QApplication::restoreOverrideCursor();
}

// With width 800 and margin 6, x from 0 to 5 is the left edge and 794 to 799 the right. The tests
// are independent, so a corner point such as (3, 2) gives left and top together.
Qt::Edges OrvyFramelessWindow::edgesAt(const QPoint &pos, const QSize &size, int margin)
{
    Qt::Edges edges;
    if (pos.x() < margin)
        edges |= Qt::LeftEdge;
    if (pos.x() >= size.width() - margin)
        edges |= Qt::RightEdge;
    if (pos.y() < margin)
        edges |= Qt::TopEdge;
    if (pos.y() >= size.height() - margin)
        edges |= Qt::BottomEdge;
    return edges;
}

void OrvyFramelessWindow::showResizeCursor(Qt::Edges edges)
{
    Qt::CursorShape shape = Qt::ArrowCursor;
    const bool horizontal = edges & (Qt::LeftEdge | Qt::RightEdge);
    const bool vertical = edges & (Qt::TopEdge | Qt::BottomEdge);
    if (horizontal && vertical) {
        const bool mainDiagonal
            = edges == (Qt::TopEdge | Qt::LeftEdge) || edges == (Qt::BottomEdge | Qt::RightEdge);
        shape = mainDiagonal ? Qt::SizeFDiagCursor : Qt::SizeBDiagCursor;
    } else if (horizontal) {
        shape = Qt::SizeHorCursor;
    } else if (vertical) {
        shape = Qt::SizeVerCursor;
    }

    if (!edges) {
        if (m_cursorOverridden) {
            QApplication::restoreOverrideCursor();
            m_cursorOverridden = false;
        }
        return;
    }
    // Changing the current override keeps a single entry on Qt's cursor stack, so one restore is
    // enough.
    if (m_cursorOverridden)
        QApplication::changeOverrideCursor(shape);
    else
        QApplication::setOverrideCursor(shape);
    m_cursorOverridden = true;
}

bool OrvyFramelessWindow::eventFilter(QObject *watched, QEvent *event)
{
    QWindow *handle = windowHandle();
    if (!handle || watched != handle)
        return QWidget::eventFilter(watched, event);

    const bool resizable = !isMaximized() && !isFullScreen() && !isMinimized();
    switch (event->type()) {
    case QEvent::MouseMove: {
        auto *mouse = static_cast<QMouseEvent *>(event);
        // While a button is held the cursor stays as it is. A window that cannot be resized now
        // passes no edges, which drops the override.
        if (mouse->buttons() == Qt::NoButton)
            showResizeCursor(resizable ? edgesAt(mouse->position().toPoint(), size())
                                       : Qt::Edges());
        break;
    }
    case QEvent::MouseButtonPress: {
        auto *mouse = static_cast<QMouseEvent *>(event);
        if (!resizable || mouse->button() != Qt::LeftButton)
            break;
        const Qt::Edges edges = edgesAt(mouse->position().toPoint(), size());
        // If the system resize does not start, the press goes on to the widgets like any other.
        if (edges && handle->startSystemResize(edges))
            return true; // the window manager owns the press now
        break;
    }
    case QEvent::Leave:
        // No further moves arrive once the pointer is outside, so the override has to be dropped
        // here.
        showResizeCursor({});
        break;
    default:
        break;
    }
    return QWidget::eventFilter(watched, event);
}

} // namespace orvy
