#pragma once

#include "core/pages/stepped_range.h"

#include <QSlider>
#include <QString>

#include <functional>

namespace orvy {

// A horizontal slider over the values of a SteppedRange that tells a drag from
// its end. The thumb moves from step to step; while the mouse holds the
// slider (the thumb, or the track it jumps along), each step is reported as
// dragged() and the value label floats above the thumb, and letting go
// reports released(). A change that comes without the mouse (arrow keys,
// Page Up/Down, Home/End, a screen reader setting the value) has no release
// of its own, so it is reported as a release at once.
// The wheel moves only a slider that holds the focus; over any other it
// scrolls the page, so scrolling past a setting never changes it.
class SteppedSlider : public QSlider
{
    Q_OBJECT
public:
    using Format = std::function<QString(int value)>;

    // `format` writes a value as its label reads.
    SteppedSlider(const SteppedRange &range, Format format, QWidget *parent = nullptr);

    // Shows `value` without reporting it. A thumb the user holds stays where
    // the hand is.
    void showValue(int value);
    QString valueLabel() const { return m_format(sliderPosition()); }
    bool isValueLabelShown() const { return m_labelShown; }

Q_SIGNALS:
    void dragged(int value);
    void released(int value);

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;

private:
    void snapPosition(int action);
    void onValueChanged(int value);
    void showValueLabel();
    void hideValueLabel();

    SteppedRange m_range;
    Format m_format;
    bool m_drawing = false;
    // From a press anywhere on the slider (thumb or track) to its release,
    // every change is part of one gesture and only its end is saved.
    bool m_mouseHeld = false;
    bool m_labelShown = false;
};

} // namespace orvy
