#include "orvy_style.h"

#include "component_themes.h"
#include "scroll_behavior.h"
#include "theme_colors.h"

#include <QAbstractButton>
#include <QAbstractScrollArea>
#include <QFocusEvent>
#include <QPainter>
#include <QPainterPath>
#include <QStyleFactory>
#include <QStyleOption>

OrvyStyle::OrvyStyle() : QProxyStyle(QStyleFactory::create(QStringLiteral("Fusion"))) {}

int OrvyStyle::styleHint(StyleHint hint, const QStyleOption *option, const QWidget *widget,
                         QStyleHintReturn *returnData) const
{
    switch (hint) {
    case SH_ToolTip_WakeUpDelay:
        return OrvyTooltipTheme::kWakeUpDelayMs;
    case SH_UnderlineShortcut:
        return 0;
    case SH_FocusFrame_AboveWidget:
        return 0;
    default:
        return QProxyStyle::styleHint(hint, option, widget, returnData);
    }
}

void OrvyStyle::drawPrimitive(PrimitiveElement element, const QStyleOption *option, QPainter *painter,
                              const QWidget *widget) const
{
    if (element == PE_FrameFocusRect)
        return;
    if (element == PE_IndicatorCheckBox || element == PE_IndicatorItemViewItemCheck) {
        const OrvyThemeColors c = OrvyThemeColors::current();
        const bool on = option->state & (State_On | State_NoChange);
        const bool enabled = option->state & State_Enabled;
        const QRectF box = QRectF(option->rect).adjusted(0.5, 0.5, -0.5, -0.5);
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing);
        painter->setPen(QPen(on && enabled ? c.fill : (enabled ? c.lineStrong : c.line), 1));
        painter->setBrush(on ? (enabled ? c.fill : c.line) : c.surfaceAlt);
        painter->drawRoundedRect(box, 4, 4);
        if (on) {
            QPen tick(enabled ? c.onFill : c.faint, 1.8, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
            painter->setPen(tick);
            painter->setBrush(Qt::NoBrush);
            const QRectF r = box.adjusted(box.width() * 0.22, box.height() * 0.22, -box.width() * 0.22,
                                          -box.height() * 0.22);
            if (option->state & State_NoChange) {
                painter->drawLine(QPointF(r.left(), r.center().y()), QPointF(r.right(), r.center().y()));
            } else {
                QPainterPath path;
                path.moveTo(r.left(), r.top() + r.height() * 0.55);
                path.lineTo(r.left() + r.width() * 0.38, r.bottom());
                path.lineTo(r.right(), r.top() + r.height() * 0.1);
                painter->drawPath(path);
            }
        }
        painter->restore();
        return;
    }
    QProxyStyle::drawPrimitive(element, option, painter, widget);
}

void OrvyStyle::unpolish(QWidget *widget)
{
    if (qobject_cast<QAbstractButton *>(widget))
        widget->removeEventFilter(this);
    QProxyStyle::unpolish(widget);
}

bool OrvyStyle::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() != QEvent::FocusIn && event->type() != QEvent::FocusOut)
        return QProxyStyle::eventFilter(watched, event);
    auto *widget = static_cast<QWidget *>(watched);
    bool keyboard = false;
    if (event->type() == QEvent::FocusIn) {
        const Qt::FocusReason reason = static_cast<QFocusEvent *>(event)->reason();
        keyboard = reason == Qt::TabFocusReason || reason == Qt::BacktabFocusReason || reason == Qt::ShortcutFocusReason;
    }
    if (widget->property(kKeyFocusProperty).toBool() != keyboard) {
        widget->setProperty(kKeyFocusProperty, keyboard);
        // Attribute selectors are matched at polish time.
        widget->style()->unpolish(widget);
        widget->style()->polish(widget);
        widget->update();
    }
    return QProxyStyle::eventFilter(watched, event);
}

void OrvyStyle::polish(QWidget *widget)
{
    QProxyStyle::polish(widget);
    // A click should not leave a button looking focused; the keyboard still
    // reaches every button with Tab.
    if (auto *button = qobject_cast<QAbstractButton *>(widget)) {
        if (button->focusPolicy() == Qt::StrongFocus)
            button->setFocusPolicy(Qt::TabFocus);
        button->installEventFilter(this);
    }
    if (auto *area = qobject_cast<QAbstractScrollArea *>(widget))
        OrvyScrollBehavior::apply(area);
}
