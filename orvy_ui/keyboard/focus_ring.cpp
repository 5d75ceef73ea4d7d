/*
 * Outlines the focused widget and keeps the outline in place while the keyboard is in use. An
 * event filter on the application and the focusChanged signal feed two pieces of state, the target
 * and the keyboard flag. A change in either, or in the geometry of the target or its ancestors,
 * leads to update(), which hides the ring or works out its rectangle, cuts it to the enclosing
 * scrolled views and places it. One ring widget is reused and moves from window to window.
 */
#include "keyboard/focus_ring.h"

#include "core/palette.h"

#include <QAbstractScrollArea>
#include <QApplication>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QPainter>
#include <QWidget>

namespace orvy {

namespace {

// A widget inside a scrolled view is cut off at the view's edge; elsewhere the
// ring may reach past a tight parent into the margin around it.
QRect visiblePart(QWidget *target, QWidget *window, const QRect &ring)
{
    QRect shown = ring;
    // Starts at the parent, so a target that is itself a scroll area is not cut by its own
    // viewport. Nested views each cut further; a target scrolled wholly out leaves an empty
    // rectangle.
    for (QWidget *w = target->parentWidget(); w && w != window; w = w->parentWidget()) {
        auto *area = qobject_cast<QAbstractScrollArea *>(w->parentWidget());
        if (area && area->viewport() == w)
            shown &= QRect(w->mapTo(window, QPoint(0, 0)), w->size());
    }
    return shown;
}

qreal cornerRadius(const QWidget *target)
{
    const QVariant asked = target->property(FocusRing::kRadiusProperty);
    if (asked.isValid())
        return asked.toReal();
    // A widget 12 high gets radius 6, fully round ends; from 16 up it is 8.
    return qMin(8.0, target->height() / 2.0);
}

} // namespace

FocusRing::FocusRing(QWidget *window)
    : QFocusFrame(window)
{
    setObjectName(QStringLiteral("orvyFocusRing"));
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setFocusPolicy(Qt::NoFocus);
    hide();
}

void FocusRing::place(QWidget *target, const QRect &ring, const QRect &shown)
{
    m_target = target;
    m_ring = ring;
    // The ring lies kOutset outside the widget, so its radius grows by as much to keep the curves
    // parallel: 8 becomes 11.
    m_radius = cornerRadius(target) + kOutset;
    setGeometry(shown);
    update();
}

void FocusRing::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(OrvyColors::accent(), kWidth));
    painter.setBrush(Qt::NoBrush);
    // The ring is laid out on its full rectangle; what is cut away by a
    // scrolled view simply falls outside this widget.
    const QRectF ring = QRectF(m_ring.translated(-geometry().topLeft()))
                            .adjusted(kWidth / 2.0, kWidth / 2.0, -kWidth / 2.0, -kWidth / 2.0);
    // The pen is centred on its path, so rectangle and radius both shrink by half the width: 11
    // becomes 10, and the stroke's outer edge meets m_ring.
    painter.drawRoundedRect(ring, m_radius - kWidth / 2.0, m_radius - kWidth / 2.0);
}

FocusRingTracker &FocusRingTracker::instance()
{
    static FocusRingTracker *tracker = new FocusRingTracker;
    return *tracker;
}

FocusRingTracker::FocusRingTracker()
    : QObject(qApp)
{
    qApp->installEventFilter(this);
    connect(qApp, &QApplication::focusChanged, this,
            [this](QWidget *, QWidget *now) { follow(now); });
    connect(&OrvyPalette::instance(), &OrvyPalette::accentChanged, this, [this] {
        if (m_ring)
            m_ring->update();
    });
    // A widget focused before the tracker existed sends no focusChanged, so it is picked up here.
    follow(QApplication::focusWidget());
}

void FocusRingTracker::setKeyboardInUse(bool keyboard)
{
    // Key presses come here in quick succession; an unchanged flag must not lay the ring out
    // again.
    if (m_keyboard == keyboard)
        return;
    m_keyboard = keyboard;
    update();
}

void FocusRingTracker::follow(QWidget *widget)
{
    m_target = widget;
    update();
}

void FocusRingTracker::update()
{
    QWidget *target = m_target;
    const bool wanted = target && m_keyboard && !target->isWindow() && target->isVisible()
        && target->focusPolicy() != Qt::NoFocus;
    if (!wanted) {
        if (m_ring)
            m_ring->hide();
        return;
    }
    QWidget *window = target->window();
    // The ring is a child of its window and is deleted with it; the QPointer is then null and a
    // new ring is made. Moving it with setParent() hides it, which show() below undoes.
    if (!m_ring)
        m_ring = new FocusRing(window);
    else if (m_ring->parentWidget() != window)
        m_ring->setParent(window);
    const QRect widgetRect(target->mapTo(window, QPoint(0, 0)), target->size());
    const int outset = FocusRing::kOutset;
    // A widget at (10, 10), 100 by 30, gets a ring at (7, 7), 106 by 36.
    const QRect ring = widgetRect.adjusted(-outset, -outset, outset, outset);
    const QRect shown = visiblePart(target, window, ring);
    if (shown.isEmpty()) {
        m_ring->hide();
        return;
    }
    m_ring->place(target, ring, shown);
    m_ring->show();
    m_ring->raise();
}

bool FocusRingTracker::eventFilter(QObject *watched, QEvent *event)
{
    switch (event->type()) {
    case QEvent::KeyPress:
        // Any key but a lone modifier means the keyboard is driving.
        if (const int key = static_cast<QKeyEvent *>(event)->key(); key != Qt::Key_Control
            && key != Qt::Key_Shift && key != Qt::Key_Alt && key != Qt::Key_Meta)
            setKeyboardInUse(true);
        break;
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
    case QEvent::TouchBegin:
        setKeyboardInUse(false);
        break;
    case QEvent::FocusIn:
        // Arrives before focusChanged, which then moves the ring.
        if (watched->isWidgetType()) {
            const Qt::FocusReason reason = static_cast<QFocusEvent *>(event)->reason();
            // Other reasons, such as a plain setFocus() from code, leave the flag as the last
            // input set it.
            if (reason == Qt::TabFocusReason || reason == Qt::BacktabFocusReason
                || reason == Qt::ShortcutFocusReason)
                setKeyboardInUse(true);
            else if (reason == Qt::MouseFocusReason)
                setKeyboardInUse(false);
        }
        break;
    case QEvent::Move:
    case QEvent::Resize:
    case QEvent::Show:
    case QEvent::Hide:
    case QEvent::ParentChange:
        // The widget or one of its parents (a scrolled page, a switched
        // stack) moved, changed size or went away: so does the ring.
        if (m_target && watched->isWidgetType() && watched != m_ring.data()) {
            auto *widget = static_cast<QWidget *>(watched);
            if (widget == m_target || widget->isAncestorOf(m_target))
                update();
        }
        break;
    default:
        break;
    }
    return QObject::eventFilter(watched, event);
}

} // namespace orvy
