/*
 * Adapts the Fusion style to the theme: it answers Qt's questions about hints and sizes, paints
 * arrows, check boxes and sliders itself, and hands other requests on to Fusion. Colours are
 * fetched from OrvyTokens::current() or OrvyColors inside the paint calls, so a repaint is enough
 * to show a new theme. Slider geometry comes from subControlRect(), which drawComplexControl()
 * also calls, so the painted thumb and the one Qt hit-tests agree. polish() prepares widgets and
 * installs the style as an event filter on buttons and combo boxes; eventFilter() then follows
 * keyboard focus and combo resizing until unpolish() removes it.
 */
#include "theme/orvy_style.h"

#include "core/palette.h"
#include "core/tokens.h"
#include "theme/component_themes.h"
#include "theme/icons/orvy_icon.h"
#include "theme/scroll_behavior.h"

#include <QAbstractButton>
#include <QAbstractScrollArea>
#include <QComboBox>
#include <QFocusEvent>
#include <QPainter>
#include <QPainterPath>
#include <QSlider>
#include <QStyleFactory>
#include <QStyleOption>

namespace orvy {

// QProxyStyle takes ownership of the Fusion style created here.
OrvyStyle::OrvyStyle()
    : QProxyStyle(QStyleFactory::create(QStringLiteral("Fusion")))
{
}

int OrvyStyle::styleHint(StyleHint hint, const QStyleOption *option, const QWidget *widget,
                         QStyleHintReturn *returnData) const
{
    switch (hint) {
    case SH_ToolTip_WakeUpDelay:
        return OrvyTooltipTheme::kWakeUpDelayMs;
    case SH_UnderlineShortcut:
    case SH_FocusFrame_AboveWidget:
        return 0;
    case SH_ToolTip_Mask:
    case SH_Menu_Mask:
        // Tooltips and menus are windows of their own: without a mask their
        // rounded corners would show the square window behind them.
        if (auto *mask = qstyleoption_cast<QStyleHintReturnMask *>(returnData); mask && option) {
            // The radius is the constant the style sheet uses for the same window, so the mask's
            // corners follow the painted ones.
            const int radius
                = hint == SH_ToolTip_Mask ? OrvyTooltipTheme::kRadius : OrvyMenuTheme::kRadius;
            QPainterPath path;
            path.addRoundedRect(QRectF(option->rect), radius, radius);
            // A region has no partial pixels, so the curve is flattened to a polygon with
            // whole-number points.
            mask->region = QRegion(path.toFillPolygon().toPolygon());
            return 1;
        }
        // Without an option there is no rectangle to round, so the question goes to Fusion.
        return QProxyStyle::styleHint(hint, option, widget, returnData);
    default:
        return QProxyStyle::styleHint(hint, option, widget, returnData);
    }
}

void OrvyStyle::drawPrimitive(PrimitiveElement element, const QStyleOption *option,
                              QPainter *painter, const QWidget *widget) const
{
    if (element == PE_FrameFocusRect)
        return;
    if (element == PE_IndicatorArrowDown || element == PE_IndicatorArrowUp) {
        // Drop-down arrows as the icon font's chevrons, in the muted text colour.
        const bool enabled = option->state & State_Enabled;
        // The shorter side sets the glyph size, so the arrow fits a rectangle that is not square:
        // 20 by 12 gives a 12 pixel glyph.
        OrvyIcon::paint(*painter, QRectF(option->rect),
                        element == PE_IndicatorArrowDown ? QStringLiteral("expand_more")
                                                         : QStringLiteral("expand_less"),
                        enabled ? OrvyColors::muted() : OrvyColors::faint(),
                        qMin(option->rect.width(), option->rect.height()));
        return;
    }
    if (element == PE_IndicatorCheckBox || element == PE_IndicatorItemViewItemCheck) {
        const OrvyTokens c = OrvyTokens::current();
        // A partly checked box counts as on: it gets the filled background, and the mark inside
        // tells the two apart, a dash for State_NoChange and a tick for State_On.
        const bool on = option->state & (State_On | State_NoChange);
        const bool enabled = option->state & State_Enabled;
        // A 1 pixel pen is centred on its path, so moving the edges in by half a pixel makes the
        // outline cover whole pixels and stay inside the rectangle.
        const QRectF box = QRectF(option->rect).adjusted(0.5, 0.5, -0.5, -0.5);
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing);
        painter->setPen(QPen(on && enabled ? c.primary : (enabled ? c.lineStrong : c.line), 1));
        painter->setBrush(on ? (enabled ? c.primary : c.line) : c.surfaceAlt);
        painter->drawRoundedRect(box, 4, 4);
        if (on) {
            QPen tick(enabled ? c.onPrimary : c.faint, 1.8, Qt::SolidLine, Qt::RoundCap,
                      Qt::RoundJoin);
            painter->setPen(tick);
            painter->setBrush(Qt::NoBrush);
            // The mark keeps 22% clear on each side. A 16 pixel indicator has a box of 15, an
            // inset of 3.3 and so 8.4 pixels for the mark.
            const QRectF r = box.adjusted(box.width() * 0.22, box.height() * 0.22,
                                          -box.width() * 0.22, -box.height() * 0.22);
            if (option->state & State_NoChange) {
                painter->drawLine(QPointF(r.left(), r.center().y()),
                                  QPointF(r.right(), r.center().y()));
            } else {
                QPainterPath path;
                // The tick starts a little below the middle of the left side, turns at the bottom
                // 38% of the way across and ends near the top right. In an 8.4 pixel square the
                // points are about (0, 4.6), (3.2, 8.4) and (8.4, 0.8).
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

int OrvyStyle::pixelMetric(PixelMetric metric, const QStyleOption *option,
                           const QWidget *widget) const
{
    switch (metric) {
    // The slider is as thick as the halo's diameter, so the halo is not cut off across the track.
    case PM_SliderThickness:
        return OrvySliderTheme::kOverlayRadius * 2;
    // These must stay equal to the thumb size that subControlRect() uses, or Qt would reckon with
    // a different handle from the one drawn.
    case PM_SliderLength:
    case PM_SliderControlThickness:
        return OrvySliderTheme::kThumbRadius * 2;
    default:
        return QProxyStyle::pixelMetric(metric, option, widget);
    }
}

QRect OrvyStyle::subControlRect(ComplexControl control, const QStyleOptionComplex *option,
                                SubControl sub, const QWidget *widget) const
{
    const auto *slider = qstyleoption_cast<const QStyleOptionSlider *>(option);
    if (control != CC_Slider || !slider)
        return QProxyStyle::subControlRect(control, option, sub, widget);

    // The thumb travels the whole width less its own radius at each end, so
    // the track's ends line up with the thumb's centre at min and max.
    const bool horizontal = slider->orientation == Qt::Horizontal;
    const int thumb = OrvySliderTheme::kThumbRadius * 2;
    const QRect r = slider->rect;
    const int span = (horizontal ? r.width() : r.height()) - thumb;
    // The position is the thumb's leading edge, not its centre. With a width of 200 and a thumb of
    // 16 the span is 184; value 50 of 0 to 100 gives 92, which puts the centre at 100. A slider
    // shorter than its thumb has a negative span, held at 0 here, and upsideDown counts from the
    // other end.
    const int pos
        = QStyle::sliderPositionFromValue(slider->minimum, slider->maximum, slider->sliderPosition,
                                          qMax(0, span), slider->upsideDown);
    switch (sub) {
    // QRect::center() rounds down for even sizes, hence the + 1: in a height of 32 the centre is
    // 15, so a 16 pixel thumb starts at 15 - 8 + 1 = 8 and leaves 8 pixels on both sides.
    case SC_SliderHandle:
        return horizontal ? QRect(r.x() + pos, r.center().y() - thumb / 2 + 1, thumb, thumb)
                          : QRect(r.center().x() - thumb / 2 + 1, r.y() + pos, thumb, thumb);
    case SC_SliderGroove:
        return horizontal ? QRect(r.x() + thumb / 2, r.center().y() - 1, qMax(0, span),
                                  OrvySliderTheme::kTrackHeight)
                          : QRect(r.center().x() - 1, r.y() + thumb / 2,
                                  OrvySliderTheme::kTrackHeight, qMax(0, span));
    default:
        return QProxyStyle::subControlRect(control, option, sub, widget);
    }
}

void OrvyStyle::drawComplexControl(ComplexControl control, const QStyleOptionComplex *option,
                                   QPainter *painter, const QWidget *widget) const
{
    const auto *slider = qstyleoption_cast<const QStyleOptionSlider *>(option);
    if (control != CC_Slider || !slider) {
        QProxyStyle::drawComplexControl(control, option, painter, widget);
        return;
    }
    const OrvyTokens colours = OrvyTokens::current();
    const OrvySliderTheme theme = OrvySliderTheme::from(colours);
    const bool enabled = slider->state & State_Enabled;
    const bool horizontal = slider->orientation == Qt::Horizontal;
    // Both rectangles come from the override above, so a change to the geometry there moves the
    // drawing with it.
    const QRect groove = subControlRect(CC_Slider, slider, SC_SliderGroove, widget);
    const QRect handle = subControlRect(CC_Slider, slider, SC_SliderHandle, widget);
    const QPointF centre = QRectF(handle).center();
    const QColor active = enabled ? theme.activeTrack : colours.faint;

    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setPen(Qt::NoPen);
    const qreal radius = OrvySliderTheme::kTrackHeight / 2.0;
    painter->setBrush(theme.inactiveTrack);
    painter->drawRoundedRect(QRectF(groove), radius, radius);
    // The active part is painted over the full track and ends under the thumb's centre, where the
    // thumb hides the join. It runs from the left end on a horizontal slider and from the bottom
    // end on a vertical one.
    QRectF filled(groove);
    if (horizontal)
        filled.setRight(centre.x());
    else
        filled.setTop(centre.y());
    painter->setBrush(active);
    painter->drawRoundedRect(filled, radius, radius);

    // The halo of radius 16 marks a hovered, pressed or keyboard-focused thumb.
    const bool lit = enabled
        && ((slider->state & State_MouseOver) || (slider->activeSubControls & SC_SliderHandle)
            || ((slider->state & State_HasFocus) && (slider->state & State_KeyboardFocusChange)));
    // The halo goes down before the thumb, which is then painted opaque on top, so only the ring
    // around it shows.
    if (lit) {
        QColor halo = theme.thumb;
        halo.setAlphaF(0.14);
        painter->setBrush(halo);
        painter->drawEllipse(centre, OrvySliderTheme::kOverlayRadius,
                             OrvySliderTheme::kOverlayRadius);
    }
    painter->setBrush(enabled ? theme.thumb : colours.faint);
    painter->drawEllipse(centre, OrvySliderTheme::kThumbRadius, OrvySliderTheme::kThumbRadius);
    painter->restore();
}

// Undoes the event filter only. A combo box keeps its chevron, which placeChevron() finds again at
// the next polish, so no second one is made.
void OrvyStyle::unpolish(QWidget *widget)
{
    if (qobject_cast<QAbstractButton *>(widget) || qobject_cast<QComboBox *>(widget))
        widget->removeEventFilter(this);
    QProxyStyle::unpolish(widget);
}

namespace {

constexpr const char *kChevronName = "orvyComboChevron";

// Style sheets cannot colour a combo box's arrow without an image file, so the
// arrow is a symbol laid over the drop-down area, coloured at paint time.
void placeChevron(QComboBox *combo)
{
    // The object name is how later calls recognise the label; searching direct children only keeps
    // the search out of the popup's widgets.
    auto *chevron = combo->findChild<OrvyIconLabel *>(QLatin1String(kChevronName),
                                                      Qt::FindDirectChildrenOnly);
    if (!chevron) {
        chevron = new OrvyIconLabel(QStringLiteral("expand_more"), 18, &OrvyColors::muted, combo);
        chevron->setObjectName(QLatin1String(kChevronName));
        // Clicks on the symbol must reach the combo box beneath it, or the arrow would not open
        // the list.
        chevron->setAttribute(Qt::WA_TransparentForMouseEvents);
        // A child added to a parent that is already visible stays hidden until it is shown.
        chevron->show();
    }
    // The symbol is 18 pixels square, 8 from the right edge and centred in height: a combo box of
    // 200 by 42 puts it at (174, 12).
    chevron->setGeometry(combo->width() - 18 - 8, (combo->height() - 18) / 2, 18, 18);
}

} // namespace

bool OrvyStyle::eventFilter(QObject *watched, QEvent *event)
{
    // The combo box already has its new size when this event arrives, so the chevron can be placed
    // from it. The event is passed on, not consumed.
    if (event->type() == QEvent::Resize) {
        if (auto *combo = qobject_cast<QComboBox *>(watched))
            placeChevron(combo);
        return QProxyStyle::eventFilter(watched, event);
    }
    if (event->type() != QEvent::FocusIn && event->type() != QEvent::FocusOut)
        return QProxyStyle::eventFilter(watched, event);
    // The cast relies on polish() installing this filter on widgets only. Combo boxes pass through
    // here as well as buttons and get the same property.
    auto *widget = static_cast<QWidget *>(watched);
    // Losing focus leaves this false, and so does focus gained by a click or by a window being
    // activated.
    bool keyboard = false;
    if (event->type() == QEvent::FocusIn) {
        const Qt::FocusReason reason = static_cast<QFocusEvent *>(event)->reason();
        keyboard = reason == Qt::TabFocusReason || reason == Qt::BacktabFocusReason
            || reason == Qt::ShortcutFocusReason;
    }
    // Polishing again is costly, so it is done only when the mark changes; a click on an unmarked
    // button stops here.
    if (widget->property(kKeyFocusProperty).toBool() != keyboard) {
        widget->setProperty(kKeyFocusProperty, keyboard);
        // Attribute selectors are matched at polish time.
        widget->style()->unpolish(widget);
        // This must follow unpolish(): that call takes the event filter off, and polish() puts it
        // back.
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
        // Only the default button policy is narrowed; a button that was given another policy, such
        // as NoFocus, keeps it.
        if (button->focusPolicy() == Qt::StrongFocus)
            button->setFocusPolicy(Qt::TabFocus);
        // Installing the same filter again does not add a second one, so repeated polishing is
        // harmless.
        button->installEventFilter(this);
    }
    // With this attribute Qt repaints the slider when the pointer enters or leaves, which the halo
    // needs in order to appear and vanish.
    if (qobject_cast<QSlider *>(widget))
        widget->setAttribute(Qt::WA_Hover);
    if (auto *combo = qobject_cast<QComboBox *>(widget)) {
        combo->installEventFilter(this);
        placeChevron(combo);
    }
    if (auto *area = qobject_cast<QAbstractScrollArea *>(widget))
        OrvyScrollBehavior::apply(area);
}

} // namespace orvy
