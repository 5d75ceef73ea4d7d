#include "core/accent_contrast.h"

#include "core/color_math.h"

#include <cmath>
#include <optional>

namespace orvy {

namespace {

constexpr int kSteps = 100;
constexpr double kBlendStep = 0.02;

bool standsOut(const QColor &colour, const QList<QColor> &backgrounds, double ratio)
{
    for (const QColor &background : backgrounds)
        if (OrvyColorMath::contrastRatio(colour, background) < ratio)
            return false;
    return true;
}

// The least blend of the surface toward `accent` that marks a selection.
std::optional<QColor> softTint(const QColor &accent, const OrvyAccentFitTargets &targets)
{
    // Counted in whole steps, so the blend does not drift by adding kBlendStep over and over.
    const int steps = int(std::floor((1.0 - targets.softBlend) / kBlendStep + 1e-9));
    for (int step = 0; step <= steps; ++step) {
        const double t = targets.softBlend + step * kBlendStep;
        const QColor soft = OrvyColorMath::blend(targets.surface, accent, t);
        if (standsOut(soft, targets.markBackgrounds, targets.markContrast))
            return soft;
    }
    return std::nullopt;
}

} // namespace

OrvyAccentFit fitAccent(const QColor &accent, const OrvyAccentFitTargets &targets)
{
    const double start = accent.toHsl().lightnessF();
    for (int step = 0; step <= kSteps; ++step) {
        const double k = double(step) / kSteps;
        const double lightness = targets.dark ? start + (1 - start) * k : start * (1 - k);
        const QColor candidate = OrvyColorMath::withLightness(accent, lightness);
        if (!standsOut(candidate, targets.textBackgrounds, targets.textContrast))
            continue;
        const std::optional<QColor> soft = softTint(candidate, targets);
        if (soft && OrvyColorMath::contrastRatio(candidate, *soft) >= targets.textContrast)
            return { candidate, *soft };
    }
    // White or black, the end of the walk, on a tint of itself: only reached
    // with page colours no table uses.
    const QColor end = targets.dark ? QColor(Qt::white) : QColor(Qt::black);
    return { end, softTint(end, targets).value_or(targets.surface) };
}

} // namespace orvy
