#pragma once

namespace orvy {

// The values a slider offers: `minimum` to `maximum` in `steps` equal steps,
// both ends included. A value the user hands in is rounded to the nearest whole
// number (halves away from zero); snapping goes to the nearest step.
struct SteppedRange
{
    int minimum = 0;
    int maximum = 0;
    int steps = 1;

    int stepSize() const { return (maximum - minimum) / steps; }
    // `value` rounded to a whole number, halves away from zero.
    static int rounded(double value);
    // The step nearest to `value`, inside the range.
    int snapped(double value) const;
};

} // namespace orvy
