#pragma once

#include <QColor>

namespace orvy {

enum class OrvyBrightness { Light, Dark };

// The colours one brightness of the theme is made of: the fixed tokens with
// their value for that brightness, and the accent-derived fill, on-fill and
// soft colours. Plain values, worked out from the requested brightness alone
// (never from which theme happens to be in force), so both themes can be built
// side by side.
struct OrvyThemeColors
{
    bool dark = true;

    QColor appBg, surface, surfaceAlt, surfaceHover, sideBg, line, lineStrong;
    QColor ink, muted, faint, ghost, ok, warn, danger;

    QColor accent;
    // The background of accent-filled controls: the accent itself in the dark
    // theme, the darkened accent in the light one.
    QColor fill;
    // Text and icons drawn on `fill`.
    QColor onFill;
    // `surface` tinted toward the accent: selected segments and soft backgrounds.
    QColor soft;

    // Tooltips and transient notices sit on this one fixed dark chip.
    QColor chip;
    QColor onChip;

    static OrvyThemeColors forBrightness(OrvyBrightness brightness);
    // The brightness in force (OrvyColors::isDark), for widgets that paint.
    static OrvyThemeColors current();
};

// HSL darkening used for the theme's primary colour: a slightly larger
// saturation step than the accentFill token, so less saturated accents keep
// their punch on light backgrounds.
QColor orvyDarkenTheme(const QColor &c);

// #0A1226 on fills brighter than 0.42 relative luminance, white otherwise.
QColor orvyOnFill(const QColor &fill);

} // namespace orvy
