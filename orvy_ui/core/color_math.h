#pragma once

#include <QColor>

namespace orvy {

// Colour arithmetic shared by the palette tokens, the theme builder and the
// components. Kept apart so each formula exists once.
namespace OrvyColorMath {

// s + (a - s) * t per channel (alpha included), truncated toward zero, clamped.
QColor blend(const QColor &s, const QColor &a, double t);

// HSL: saturation + satStep, lightness - 0.18, both clamped; channels rounded.
QColor darken(const QColor &c, double satStep);

// WCAG 2.0 relative luminance (0.03928 linear-segment threshold).
double relativeLuminance(const QColor &c);

// WCAG 2.0 contrast ratio of two opaque colours, from 1 (equal) to 21.
double contrastRatio(const QColor &a, const QColor &b);

// The same hue and saturation at HSL lightness `lightness` (0 to 1), alpha kept.
QColor withLightness(const QColor &c, double lightness);

// `colour` laid over `base` at `percent` opacity: alpha = round(255 * p / 100),
// each channel (a * colour + (255 - a) * base) / 255 with the remainder dropped.
QColor layOver(const QColor &colour, const QColor &base, int percent);

} // namespace OrvyColorMath

} // namespace orvy
