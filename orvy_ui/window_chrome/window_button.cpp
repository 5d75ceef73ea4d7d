/*
 * Draws a title bar button whose colours fade as the pointer enters and leaves. Enter and leave
 * events reach setHovered(), which runs the animation; each step stores m_hoverAmount and asks for
 * a repaint, and paintEvent() blends the current theme colours by that amount. A click runs the
 * callback given at construction.
 */
#include "window_chrome/window_button.h"

#include "core/palette.h"
#include "theme/icons/orvy_icon.h"

#include <QPainter>
#include <QVariantAnimation>

#include <cmath>

namespace orvy {

namespace {

// Blends each channel, alpha included, and rounds to nearest: from 0 to 41 at t = 0.5 gives 20.5,
// so 21.
QColor mix(const QColor &from, const QColor &to, double t)
{
    auto lerp = [t](int a, int b) { return int(std::lround(a + (b - a) * t)); };
    return QColor(lerp(from.red(), to.red()), lerp(from.green(), to.green()),
                  lerp(from.blue(), to.blue()), lerp(from.alpha(), to.alpha()));
}

} // namespace

OrvyWindowButton::OrvyWindowButton(Symbol symbol, const QString &tooltip,
                                   std::function<void()> onTap, bool danger, QWidget *parent)
    : QAbstractButton(parent)
    , m_symbol(symbol)
    , m_danger(danger)
    , m_animation(new QVariantAnimation(this))
{
    setFixedSize(40, 38);
    setLabel(tooltip);
    setCursor(Qt::ArrowCursor);
    // Window buttons act on the pointer only, like the system's own.
    setFocusPolicy(Qt::NoFocus);
    setAttribute(Qt::WA_Hover);
    m_animation->setDuration(kAnimationMs);
    connect(m_animation, &QVariantAnimation::valueChanged, this, [this](const QVariant &value) {
        m_hoverAmount = value.toDouble();
        update();
    });
    // The callback is moved into the connection and lives as long as it does; an empty one makes
    // the click do nothing.
    connect(this, &QAbstractButton::clicked, this, [onTap = std::move(onTap)] {
        if (onTap)
            onTap();
    });
}

void OrvyWindowButton::setLabel(const QString &label)
{
    setToolTip(label);
    // Icon-only: screen readers need the name the tooltip shows.
    setAccessibleName(label);
}

QColor OrvyWindowButton::backgroundColour() const
{
    QColor hover = m_danger ? OrvyColors::danger() : OrvyColors::surfaceHover();
    if (m_danger)
        hover.setAlpha(qRound(255 * 0.16)); // 16 % of the danger colour
    // Rest is the hover colour at alpha 0, so only the opacity changes during the fade. Starting
    // from transparent black would darken the steps in between.
    QColor rest = hover;
    rest.setAlpha(0);
    return mix(rest, hover, m_hoverAmount);
}

QColor OrvyWindowButton::symbolColour() const
{
    const QColor hover = m_danger ? OrvyColors::danger() : OrvyColors::ink();
    return mix(OrvyColors::faint(), hover, m_hoverAmount);
}

void OrvyWindowButton::setHovered(bool hovered)
{
    // A repeated call with the same state must not restart a running fade.
    if (m_hovered == hovered)
        return;
    m_hovered = hovered;
    m_animation->stop();
    // Starts from the amount reached so far: leaving when the fade is at 0.4 runs from 0.4 back to
    // 0, without a jump to full hover.
    m_animation->setStartValue(m_hoverAmount);
    m_animation->setEndValue(hovered ? 1.0 : 0.0);
    m_animation->start();
}

void OrvyWindowButton::enterEvent(QEnterEvent *event)
{
    setHovered(true);
    QAbstractButton::enterEvent(event);
}

void OrvyWindowButton::leaveEvent(QEvent *event)
{
    setHovered(false);
    QAbstractButton::leaveEvent(event);
}

void OrvyWindowButton::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.fillRect(rect(), backgroundColour());

    // The symbol, 15 large, centred; from the same icon font as the rest.
    static const char *const names[] = { "remove", "crop_square", "close" };
    // In the 40×38 box this puts the symbol's corner at 12.5, 11.5.
    const QRectF box(QPointF((width() - 15) / 2.0, (height() - 15) / 2.0), QSizeF(15, 15));
    // The enum value is the index, so the names must stay in the order of Symbol, one for each
    // value.
    OrvyIcon::paint(p, box, QString::fromLatin1(names[int(m_symbol)]), symbolColour(), 15);
}

} // namespace orvy
