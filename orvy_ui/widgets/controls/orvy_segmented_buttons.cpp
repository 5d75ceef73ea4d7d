/*
 * Draws a row of equal segments and turns clicks and keys into a selection. Both inputs end in
 * choose(), which ignores an index that is out of range or already selected, has setSelected()
 * store and announce the new one to accessibility, and then emits selectionChanged. Painting and
 * hit testing take their geometry from segmentRect(), so what is drawn and what reacts cannot
 * drift apart. Hover, press and keyboard-focus flags affect only the painting, except that a press
 * also decides whether the release counts as a click.
 */
#include "widgets/controls/orvy_segmented_buttons.h"

#include "accessibility/segmented_accessible.h"
#include "theme/component_themes.h"
#include "theme/icons/orvy_icon.h"
#include "theme/text_styles.h"

#include <QFocusEvent>
#include <QFontMetricsF>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

#include <cmath>

namespace orvy {

namespace {
constexpr int kSymbolSize = 18;
constexpr int kSymbolGap = 8;
} // namespace

OrvySegmentedButtons::OrvySegmentedButtons(const QList<Segment> &segments, int selected,
                                           QWidget *parent)
    : QWidget(parent)
    , m_segments(segments)
    , m_selected(qBound(0, selected, qMax(0, int(segments.size()) - 1)))
{
    setFont(orvyFont(13, QFont::DemiBold));
    setFocusPolicy(Qt::StrongFocus);
    // Without tracking, move events would arrive only while a button is held, and hovering would
    // show nothing.
    setMouseTracking(true);
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    setAttribute(Qt::WA_TranslucentBackground);
}

// Does not emit selectionChanged, yet assistive technology is told, with the old index as well as
// the new one.
void OrvySegmentedButtons::setSelected(int index)
{
    if (index < 0 || index >= count() || index == m_selected)
        return;
    const int previous = m_selected;
    m_selected = index;
    update();
    orvy::notifySegmentSelected(this, previous, index);
}

QString OrvySegmentedButtons::segmentText(int index) const
{
    return index >= 0 && index < count() ? m_segments[index].text : QString();
}

int OrvySegmentedButtons::contentWidth(int index) const
{
    const Segment &s = m_segments[index];
    const qreal text = QFontMetricsF(font()).horizontalAdvance(s.text);
    const qreal symbol = s.symbol.isEmpty() ? 0 : kSymbolSize + (s.text.isEmpty() ? 0 : kSymbolGap);
    return static_cast<int>(std::ceil(text + symbol));
}

// Since the segments share the width equally, the widest content sets the size for all of them.
QSize OrvySegmentedButtons::sizeHint() const
{
    int widest = 0;
    for (int i = 0; i < count(); ++i)
        widest = qMax(widest, contentWidth(i));
    const int segment = widest + 2 * OrvySegmentedTheme::kPaddingX;
    return { segment * count() + 1, OrvySegmentedTheme::kMinHeight };
}

QSize OrvySegmentedButtons::minimumSizeHint() const
{
    return sizeHint();
}

QRect OrvySegmentedButtons::segmentRect(int index) const
{
    if (count() == 0)
        return {};
    // Equal segments share the width; the last one takes the rounding rest.
    const int each = width() / count();
    const int left = index * each;
    const int right = index == count() - 1 ? width() : left + each;
    return QRect(left, 0, right - left, height());
}

// Gives -1 outside the row or when it is empty; the hover and press fields use the same value for
// "none".
int OrvySegmentedButtons::segmentAt(const QPoint &pos) const
{
    for (int i = 0; i < count(); ++i)
        if (segmentRect(i).contains(pos))
            return i;
    return -1;
}

void OrvySegmentedButtons::choose(int index)
{
    if (index < 0 || index >= count() || index == m_selected)
        return;
    // The selection is stored first, so a slot on selectionChanged already reads the new index
    // from selected().
    setSelected(index);
    Q_EMIT selectionChanged(index);
}

void OrvySegmentedButtons::paintEvent(QPaintEvent *)
{
    const OrvyTokens colours = OrvyTokens::current();
    const OrvySegmentedTheme theme = OrvySegmentedTheme::from(colours);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    if (!isEnabled())
        painter.setOpacity(0.5);

    // The half-pixel inset puts the one-pixel outline on whole pixels and keeps it inside the
    // widget.
    const QRectF outline = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    QPainterPath shape;
    shape.addRoundedRect(outline, OrvySegmentedTheme::kRadius, OrvySegmentedTheme::kRadius);

    painter.save();
    // The segment fills are plain rectangles; the clip gives the outer ones their rounded corners.
    // It is lifted before the outline is drawn, as it would cut away the outer half of that
    // stroke.
    painter.setClipPath(shape);
    for (int i = 0; i < count(); ++i) {
        const QRect r = segmentRect(i);
        // The selected tint wins over press and hover, and press wins over hover. A pressed
        // segment keeps its colour when the pointer slides off, as m_pressed lasts until the
        // release.
        if (i == m_selected)
            painter.fillRect(r, theme.backgroundSelected);
        else if (i == m_hovered || i == m_pressed)
            painter.fillRect(r, i == m_pressed ? colours.surfaceHover : colours.surfaceAlt);
    }
    painter.restore();

    painter.setPen(QPen(theme.border, 1));
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(shape);
    // Starts at 1 because the outline already draws the left edge of the first segment.
    for (int i = 1; i < count(); ++i) {
        const qreal x = segmentRect(i).left() + 0.5;
        painter.drawLine(QPointF(x, 0.5), QPointF(x, height() - 0.5));
    }

    painter.setFont(font());
    const QFontMetricsF metrics(font());
    for (int i = 0; i < count(); ++i) {
        const QRect r = segmentRect(i);
        const Segment &s = m_segments[i];
        const QColor fg = i == m_selected ? theme.foregroundSelected : theme.foreground;
        const qreal w = contentWidth(i);
        // Symbol and text are centred as one block: content of 67 in a segment of 101 starts 17
        // pixels in.
        qreal x = r.left() + (r.width() - w) / 2.0;
        if (!s.symbol.isEmpty()) {
            OrvyIcon::paint(
                painter,
                QRectF(x, r.center().y() - kSymbolSize / 2.0 + 0.5, kSymbolSize, kSymbolSize),
                s.symbol, fg, kSymbolSize);
            x += kSymbolSize + kSymbolGap;
        }
        painter.setPen(fg);
        painter.drawText(QRectF(x, r.top(), r.right() - x, r.height()),
                         Qt::AlignLeft | Qt::AlignVCenter, s.text);
    }

    // Keyboard focus: the selected segment gets an accent outline.
    if (hasFocus() && m_keyboardFocus && count() > 0) {
        painter.setPen(QPen(colours.accent, 1.5));
        painter.setBrush(Qt::NoBrush);
        painter.drawRoundedRect(QRectF(segmentRect(m_selected)).adjusted(2, 2, -2, -2), 6, 6);
    }
}

void OrvySegmentedButtons::mouseMoveEvent(QMouseEvent *event)
{
    const int at = segmentAt(event->position().toPoint());
    // Repaints only when the pointer enters another segment, not for each move within one.
    if (at != m_hovered) {
        m_hovered = at;
        update();
    }
}

void OrvySegmentedButtons::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton)
        return;
    m_pressed = segmentAt(event->position().toPoint());
    update();
}

void OrvySegmentedButtons::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton)
        return;
    const int at = segmentAt(event->position().toPoint());
    // Copied before the field is cleared, so the pressed look is gone by the time choose() runs
    // its slots. Releasing over another segment, or outside the row, cancels the click.
    const int pressed = m_pressed;
    m_pressed = -1;
    update();
    if (at >= 0 && at == pressed)
        choose(at);
}

void OrvySegmentedButtons::leaveEvent(QEvent *event)
{
    m_hovered = -1;
    update();
    QWidget::leaveEvent(event);
}

// A key press brings up the focus outline even if the focus came from a click. The ends do not
// wrap: Left on the first segment asks for -1, which choose() ignores. The four handled keys stay
// accepted either way and do not travel on to the parent.
void OrvySegmentedButtons::keyPressEvent(QKeyEvent *event)
{
    m_keyboardFocus = true;
    switch (event->key()) {
    case Qt::Key_Left:
        choose(m_selected - 1);
        return;
    case Qt::Key_Right:
        choose(m_selected + 1);
        return;
    case Qt::Key_Home:
        choose(0);
        return;
    case Qt::Key_End:
        choose(count() - 1);
        return;
    default:
        QWidget::keyPressEvent(event);
    }
}

void OrvySegmentedButtons::focusInEvent(QFocusEvent *event)
{
    const Qt::FocusReason reason = event->reason();
    // Focus from a click or from code leaves the outline off until a key is pressed.
    m_keyboardFocus = reason == Qt::TabFocusReason || reason == Qt::BacktabFocusReason
        || reason == Qt::ShortcutFocusReason;
    update();
    QWidget::focusInEvent(event);
    // The reader follows the selected segment, where the arrow keys act.
    orvy::notifySegmentFocused(this);
}

void OrvySegmentedButtons::focusOutEvent(QFocusEvent *event)
{
    m_keyboardFocus = false;
    update();
    QWidget::focusOutEvent(event);
}

} // namespace orvy
