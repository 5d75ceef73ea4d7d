/*
 * Draws a checkable button as a sliding switch. The checked state lives in QAbstractButton;
 * m_position, from 0 for off to 1 for on, is only its visible counterpart and may lag behind while
 * the animation runs. Changes by code arrive through checkStateSet() and clicks through
 * nextCheckState(); both lead to animateTo(), and paintEvent() derives colours, thumb size and
 * thumb place from the position.
 */
#include "widgets/controls/orvy_switch.h"

#include "keyboard/focus_ring.h"
#include "theme/component_themes.h"

#include <QKeyEvent>
#include <QPainter>

namespace orvy {

OrvySwitch::OrvySwitch(QWidget *parent)
    : QAbstractButton(parent)
{
    setCheckable(true);
    setFocusPolicy(Qt::StrongFocus);
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setAttribute(Qt::WA_Hover);
    // The focus ring follows the capsule.
    setProperty(orvy::FocusRing::kRadiusProperty, 16);
    m_animation.setDuration(140);
    m_animation.setEasingCurve(QEasingCurve::OutCubic);
    connect(&m_animation, &QVariantAnimation::valueChanged, this, [this](const QVariant &value) {
        m_position = value.toReal();
        update();
    });
}

// Starts from the current position, so a switch flipped back halfway turns round where it is
// instead of jumping to an end. While hidden it takes the final position at once, and so does not
// slide when its page is first shown.
void OrvySwitch::animateTo(bool on)
{
    m_animation.stop();
    const qreal target = on ? 1.0 : 0.0;
    if (!isVisible()) {
        m_position = target;
        update();
        return;
    }
    m_animation.setStartValue(m_position);
    m_animation.setEndValue(target);
    m_animation.start();
}

void OrvySwitch::checkStateSet()
{
    QAbstractButton::checkStateSet();
    animateTo(isChecked());
}

// Qt does not call checkStateSet() for a change made from within nextCheckState(), so clicks need
// their own way to the animation.
void OrvySwitch::nextCheckState()
{
    QAbstractButton::nextCheckState();
    animateTo(isChecked());
}

void OrvySwitch::keyPressEvent(QKeyEvent *event)
{
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        click();
        return;
    // Left only switches off and Right only switches on, following the thumb's direction;
    // repeating a key changes nothing. Going through click() emits the same signals as the mouse
    // does.
    case Qt::Key_Left:
        if (isChecked())
            click();
        return;
    case Qt::Key_Right:
        if (!isChecked())
            click();
        return;
    default:
        QAbstractButton::keyPressEvent(event);
    }
}

// The whole widget reacts, including any margin around the 52 by 32 track.
bool OrvySwitch::hitButton(const QPoint &pos) const
{
    return rect().contains(pos);
}

void OrvySwitch::enterEvent(QEnterEvent *event)
{
    m_hovered = true;
    update();
    QAbstractButton::enterEvent(event);
}

void OrvySwitch::leaveEvent(QEvent *event)
{
    m_hovered = false;
    update();
    QAbstractButton::leaveEvent(event);
}

namespace {
// Blends two colours channel by channel, alpha included: t = 0 gives a, 1 gives b. The channels
// stay in range because the easing curve does not overshoot 0 to 1.
QColor mix(const QColor &a, const QColor &b, qreal t)
{
    return QColor::fromRgbF(
        a.redF() + (b.redF() - a.redF()) * t, a.greenF() + (b.greenF() - a.greenF()) * t,
        a.blueF() + (b.blueF() - a.blueF()) * t, a.alphaF() + (b.alphaF() - a.alphaF()) * t);
}
} // namespace

void OrvySwitch::paintEvent(QPaintEvent *)
{
    const OrvyTokens colours = OrvyTokens::current();
    const OrvySwitchTheme theme = OrvySwitchTheme::from(colours);
    const qreal p = m_position;

    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QColor outline = mix(theme.outlineOff, theme.outlineOn, p);
    QColor trackFill = mix(theme.trackOff, theme.trackOn, p);
    QColor thumb = mix(theme.thumbOff, theme.thumbOn, p);
    if (!isEnabled()) {
        painter.setOpacity(theme.disabledOpacity);
        // The disabled colours replace the blended ones only if the theme has both; otherwise the
        // opacity alone marks the state.
        if (theme.disabledTrack && theme.disabledMark) {
            trackFill = *theme.disabledTrack;
            outline = thumb = *theme.disabledMark;
        }
    }

    const QRectF track
        = QRectF(0, 0, 52, 32).translated((width() - 52) / 2.0, (height() - 32) / 2.0);
    // The pen is 2 wide and centred on its path, so an inset of 1 keeps the stroke within the
    // track.
    const QRectF trackStroke = track.adjusted(1, 1, -1, -1);

    // Keyboard focus is drawn by the application's focus ring, around the
    // whole switch.
    painter.setPen(QPen(outline, 2));
    painter.setBrush(trackFill);
    painter.drawRoundedRect(trackStroke, trackStroke.height() / 2, trackStroke.height() / 2);

    // The thumb is 16 across when off and 24 when on (28 while pressed).
    qreal diameter = 16 + 8 * p;
    if (isDown())
        diameter = 28;
    // The centre runs from 16 to 36, which leaves 16 to the track's end on either side. Halfway,
    // at p = 0.5, it is at 26 with a diameter of 20.
    const qreal cx = track.left() + 16 + 20 * p;
    const QPointF centre(cx, track.center().y());
    if (m_hovered && isEnabled()) {
        // The halo changes colour at the midpoint of the slide rather than blending, and is
        // painted first so the thumb covers its middle.
        QColor halo = p > 0.5 ? colours.accent : colours.ink;
        halo.setAlphaF(0.08);
        painter.setPen(Qt::NoPen);
        painter.setBrush(halo);
        painter.drawEllipse(centre, 16, 16);
    }
    painter.setPen(Qt::NoPen);
    painter.setBrush(thumb);
    painter.drawEllipse(centre, diameter / 2, diameter / 2);
}

} // namespace orvy
