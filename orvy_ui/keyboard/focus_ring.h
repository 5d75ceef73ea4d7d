#pragma once

#include <QFocusFrame>
#include <QObject>
#include <QPointer>

namespace orvy {

// The ring drawn around the widget that has the keyboard focus: 2 wide in the
// accent colour, just outside the widget, with rounded corners. A focus frame
// as far as Qt is concerned, so it stays out of the accessibility tree, and
// transparent for the pointer.
class FocusRing : public QFocusFrame
{
    Q_OBJECT
public:
    static constexpr int kOutset = 3;
    static constexpr int kWidth = 2;
    // A widget may ask for its own corner radius (of the widget, not the ring).
    static constexpr const char *kRadiusProperty = "orvyFocusRadius";

    explicit FocusRing(QWidget *window);

    // Draws around `target`: `ring` is where the whole ring would be, `shown`
    // the part of it not cut away by a scrolled view (both in the window).
    void place(QWidget *target, const QRect &ring, const QRect &shown);
    QWidget *target() const { return m_target; }
    QRect ringRect() const { return m_ring; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QPointer<QWidget> m_target;
    QRect m_ring;
    qreal m_radius = 8;
};

// Keeps one FocusRing on the focused widget of whichever window has it, while
// the keyboard is in use: focus that came by Tab or a shortcut, or any key
// pressed since, shows the ring; a click hides it, as browsers do. It follows
// the widget when it moves, scrolls, resizes or hides.
class FocusRingTracker : public QObject
{
    Q_OBJECT
public:
    // The one tracker of the application, made on first use.
    static FocusRingTracker &instance();

    FocusRing *ring() const { return m_ring; }
    bool keyboardInUse() const { return m_keyboard; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    FocusRingTracker();
    void follow(QWidget *widget);
    void setKeyboardInUse(bool keyboard);
    void update();

    QPointer<QWidget> m_target;
    QPointer<FocusRing> m_ring;
    bool m_keyboard = false;
};

} // namespace orvy
