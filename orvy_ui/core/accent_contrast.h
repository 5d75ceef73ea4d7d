#pragma once

#include <QColor>
#include <QList>

namespace orvy {

// The accent as the high-contrast tables use it. Any colour may be a user's
// accent, so no fixed value can promise a contrast: the accent keeps its hue
// and saturation and moves in lightness (darker on light pages, lighter on dark
// ones) just as far as it takes to read as text on every page background and
// on its own soft tint, while that tint stands out from the pages it marks.
struct OrvyAccentFit
{
    QColor accent;
    QColor soft;
};

struct OrvyAccentFitTargets
{
    bool dark = false;
    // The surface the soft tint is blended from, and its least blend.
    QColor surface;
    double softBlend = 0;
    // Where the accent is drawn as text (soft is added to these by the fit).
    QList<QColor> textBackgrounds;
    // Where the soft tint marks a selection.
    QList<QColor> markBackgrounds;
    double textContrast = 4.5;
    double markContrast = 3.0;
};

OrvyAccentFit fitAccent(const QColor &accent, const OrvyAccentFitTargets &targets);

} // namespace orvy
