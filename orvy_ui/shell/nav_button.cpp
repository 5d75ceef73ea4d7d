#include "shell/nav_button.h"

#include "core/i18n.h"
#include "core/palette.h"
#include "theme/icons/orvy_icon.h"
#include "theme/text_styles.h"

#include <QFocusEvent>
#include <QKeyEvent>
#include <QPainter>
#include <QPainterPath>

namespace orvy {

namespace {
constexpr int kPadX = 12;
constexpr int kPadY = 11;
constexpr int kSymbol = 17;
constexpr int kGap = 12;
constexpr qreal kLabelPx = 13.5;
} // namespace

ShellNavButton::ShellNavButton(const QString &symbol, const QString &labelKey, QWidget *parent)
    : QAbstractButton(parent)
    , m_symbol(symbol)
    , m_labelKey(labelKey)
{
    setFocusPolicy(Qt::StrongFocus);
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    refreshText();
}

void ShellNavButton::setSelected(bool selected)
{
    if (m_selected == selected)
        return;
    m_selected = selected;
    setAccessibleDescription(selected ? QStringLiteral("selected") : QString());
    update();
}

void ShellNavButton::refreshText()
{
    setText(T(m_labelKey));
    setAccessibleName(text());
    updateGeometry();
    update();
}

QSize ShellNavButton::sizeHint() const
{
    const QFontMetrics metrics(orvyFont(kLabelPx, QFont::DemiBold));
    const int lineHeight = qMax(kSymbol, metrics.height());
    return { kPadX + kSymbol + kGap + metrics.horizontalAdvance(text()) + kPadX,
             kPadY + lineHeight + kPadY };
}

void ShellNavButton::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath surface;
    surface.addRoundedRect(QRectF(rect()), 8, 8);
    if (m_selected)
        p.fillPath(surface, OrvyColors::accentSoft());
    if (m_hovered || isDown())
        p.fillPath(surface, OrvyColors::surfaceHover());
    if (hasFocus() && m_keyboardFocus) {
        // Keyboard users need to see where they are.
        QPen ring(OrvyColors::accent(), 1.5);
        p.setPen(ring);
        p.drawRoundedRect(QRectF(rect()).adjusted(0.75, 0.75, -0.75, -0.75), 8, 8);
    }

    const QColor symbolColour = m_selected ? OrvyColors::accent() : OrvyColors::faint();
    const QColor labelColour = m_selected ? OrvyColors::accent() : OrvyColors::muted();
    const QRectF symbolBox(kPadX, (height() - kSymbol) / 2.0, kSymbol, kSymbol);
    OrvyIcon::paint(p, symbolBox, m_symbol, symbolColour, kSymbol);

    p.setFont(orvyFont(kLabelPx, m_selected ? QFont::DemiBold : QFont::Normal));
    p.setPen(labelColour);
    const int left = kPadX + kSymbol + kGap;
    const QRect labelBox(left, 0, qMax(0, width() - left - kPadX), height());
    p.drawText(labelBox, Qt::AlignLeft | Qt::AlignVCenter,
               p.fontMetrics().elidedText(text(), Qt::ElideRight, labelBox.width()));
}

void ShellNavButton::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        click();
        return;
    }
    QAbstractButton::keyPressEvent(event);
}

void ShellNavButton::enterEvent(QEnterEvent *event)
{
    m_hovered = true;
    update();
    QAbstractButton::enterEvent(event);
}

void ShellNavButton::leaveEvent(QEvent *event)
{
    m_hovered = false;
    update();
    QAbstractButton::leaveEvent(event);
}

void ShellNavButton::focusInEvent(QFocusEvent *event)
{
    m_keyboardFocus = event->reason() == Qt::TabFocusReason
        || event->reason() == Qt::BacktabFocusReason || event->reason() == Qt::ShortcutFocusReason;
    QAbstractButton::focusInEvent(event);
}

void ShellNavButton::focusOutEvent(QFocusEvent *event)
{
    m_keyboardFocus = false;
    QAbstractButton::focusOutEvent(event);
}

} // namespace orvy
