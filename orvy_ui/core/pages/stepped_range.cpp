/*
 * Snaps a value to a step by rounding its distance from `minimum` in step sizes; 0..10 in 5 steps
 * turns 4.9 into 4.
 */
#include "core/pages/stepped_range.h"

#include <QtGlobal>

#include <cmath>

namespace orvy {

int SteppedRange::rounded(double value)
{
    return int(std::lround(value));
}

int SteppedRange::snapped(double value) const
{
    const int size = stepSize();
    // The step size is an integer division, so a range narrower than `steps` gives 0.
    if (size <= 0)
        return minimum;
    const int step = rounded((value - minimum) / size);
    return minimum + qBound(0, step, steps) * size;
}

} // namespace orvy
