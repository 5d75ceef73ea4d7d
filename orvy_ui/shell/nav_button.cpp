#include "shell/nav_button.h"

#include "accessibility/accessible_factory.h"
#include "accessibility/tab_button_accessible.h"
#include "core/i18n.h"
#include "core/palette.h"
#include "theme/icons/orvy_icon.h"
#include "theme/text_styles.h"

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

// Screen readers hear an entry as a page tab that knows whether it is the
// current page, and its shortcut.
QAccessibleInterface *makeNavAccessible(QWidget *widget)
{
    auto *button = static_cast<ShellNavButton *>(widget);
    return new orvy::TabButtonAccessible(button, [button] { return button->selected(); });
}
const orvy::AccessibleRegistration kAccessible { ShellNavButton::staticMetaObject,
                                                 makeNavAccessible };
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
    update();
    orvy::notifySelectedChanged(this, selected);
}

void ShellNavButton::refreshText()
{
    setText(T(m_labelKey));
    setShortcut(m_shortcutKeys);
    setAccessibleName(text());
    // Readers say the tooltip as the entry's description: one space and
    // brackets read well, where a doubled space is a stumble.
    setToolTip(m_shortcutKeys.isEmpty()
                   ? text()
                   : QStringLiteral("%1 (%2)").arg(
                       text(), m_shortcutKeys.toString(QKeySequence::NativeText)));
    updateGeometry();
    update();
}

void ShellNavButton::setShortcutKeys(const QKeySequence &keys)
{
    m_shortcutKeys = keys;
    refreshText();
}

bool ShellNavButton::event(QEvent *event)
{
    // The shortcut also brings the focus here, so the keyboard goes on from
    // the page just opened and a reader says which one it is.
    if (event->type() == QEvent::Shortcut && isEnabled())
        setFocus(Qt::ShortcutFocusReason);
    return QAbstractButton::event(event);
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
    // Keyboard focus is drawn by the application's focus ring.
    if (m_hovered || isDown())
        p.fillPath(surface, OrvyColors::surfaceHover());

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
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        click();
        return;
    case Qt::Key_Up:
    case Qt::Key_Down:
    case Qt::Key_Home:
    case Qt::Key_End:
        // The sidebar walks its entries; a button would step along the
        // window's whole tab chain instead.
        event->ignore();
        return;
    default:
        QAbstractButton::keyPressEvent(event);
    }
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

} // namespace orvy
