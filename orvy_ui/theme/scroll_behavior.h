#pragma once

class QAbstractScrollArea;

namespace orvy {

// How every scrollable area behaves: it stops hard at both ends, with no
// overscroll bounce or stretch, and a drag on content that fits is accepted
// without moving anything. Scroll bars and the wheel already clamp at the
// ends; kinetic (touch) scrolling is the one path that could overshoot, so it
// is set up here with overshoot off. OrvyStyle applies this to every scroll
// area it polishes.
class OrvyScrollBehavior
{
public:
    static void apply(QAbstractScrollArea *area);
    // True when `area` has been set up by apply().
    static bool isApplied(const QAbstractScrollArea *area);
};

} // namespace orvy
