/*
 * Keeps a QSlider on the steps of its range and sorts value changes into drags and finished
 * choices. User moves pass through snapPosition before they become the value, and onValueChanged
 * then picks the signal by whether the mouse holds the slider. showValue raises m_drawing to keep
 * that slot quiet.
 */
#include "pages/settings/stepped_slider.h"

#include <QMouseEvent>
#include <QStyle>
#include <QStyleOptionSlider>
#include <QToolTip>
#include <QWheelEvent>

namespace orvy {

SteppedSlider::SteppedSlider(const SteppedRange &range, Format format, QWidget *parent)
    : QSlider(Qt::Horizontal, parent)
    , m_range(range)
    , m_format(std::move(format))
{
    setRange(range.minimum, range.maximum);
    setSingleStep(range.stepSize());
    // Page Up/Down take bigger strides where there are many steps.
    setPageStep(range.stepSize() * (range.steps > 8 ? 4 : 1));
    setTracking(true);
    // StrongFocus leaves out focus by wheel; with WheelFocus, turning the wheel would itself give
    // the focus that wheelEvent checks for.
    setFocusPolicy(Qt::StrongFocus);
    connect(this, &QAbstractSlider::actionTriggered, this, &SteppedSlider::snapPosition);
    connect(this, &QAbstractSlider::valueChanged, this, &SteppedSlider::onValueChanged);
}

void SteppedSlider::showValue(int value)
{
    if (m_mouseHeld || isSliderDown())
        return;
    m_drawing = true;
    setValue(value);
    m_drawing = false;
}

void SteppedSlider::snapPosition(int action)
{
    // Called before the moved position becomes the value, so the value only
    // ever takes steps.
    if (action != SliderNoAction)
        setSliderPosition(m_range.snapped(sliderPosition()));
}

void SteppedSlider::onValueChanged(int value)
{
    if (m_drawing)
        return;
    // A value set from outside (a screen reader) lands on a step too.
    const int step = m_range.snapped(value);
    if (step != value) {
        // Runs this slot again with the step, and the inner call reports it: if 43 snaps to 40
        // without the mouse, released(40) goes out and 43 does not.
        setValue(step);
        return;
    }
    if (m_mouseHeld || isSliderDown()) {
        showValueLabel();
        Q_EMIT dragged(value);
        return;
    }
    Q_EMIT released(value);
}

void SteppedSlider::showValueLabel()
{
    QStyleOptionSlider option;
    initStyleOption(&option);
    const QRect handle
        = style()->subControlRect(QStyle::CC_Slider, &option, QStyle::SC_SliderHandle, this);
    const QPoint above = mapToGlobal(QPoint(handle.center().x(), handle.top() - 36));
    QToolTip::showText(above, valueLabel(), this);
    m_labelShown = true;
}

void SteppedSlider::hideValueLabel()
{
    // The tooltip is shared by the whole application, so without the flag this could take down
    // another widget's.
    if (m_labelShown)
        QToolTip::hideText();
    m_labelShown = false;
}

void SteppedSlider::mousePressEvent(QMouseEvent *event)
{
    // Set before the base class acts: a click on the track can change the value in there without
    // the slider being down, and would go out as released().
    m_mouseHeld = isEnabled();
    QSlider::mousePressEvent(event);
    if (m_mouseHeld)
        showValueLabel();
}

void SteppedSlider::mouseReleaseEvent(QMouseEvent *event)
{
    // The base class goes first, so a last change still counts as dragged() ahead of the closing
    // released().
    QSlider::mouseReleaseEvent(event);
    if (!m_mouseHeld)
        return;
    m_mouseHeld = false;
    hideValueLabel();
    Q_EMIT released(value());
}

void SteppedSlider::wheelEvent(QWheelEvent *event)
{
    if (!hasFocus()) {
        event->ignore(); // on to the page, which scrolls
        return;
    }
    QSlider::wheelEvent(event);
}

} // namespace orvy
