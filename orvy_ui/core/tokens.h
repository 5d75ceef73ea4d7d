#pragma once

#include <QColor>

namespace orvy {

enum class OrvyBrightness { Light, Dark };

// The colour tokens of one brightness and one accent, as plain values: the
// fixed tokens with their value for that brightness, and the colours made from
// the accent. Worked out from the arguments alone (never from the theme in
// force), so both brightnesses can be built side by side.
struct OrvyTokens
{
    // The HSL saturation step of the darkening that turns the accent into a
    // fill on light backgrounds. Painted marks (accentFill) take the smaller
    // one; the theme's primary colour (filled buttons, selection, switches)
    // the larger, so less saturated accents keep their punch there.
    static constexpr double kAccentFillSaturationStep = 0.063;
    static constexpr double kPrimarySaturationStep = 0.072;

    bool dark = true;

    QColor appBg, surface, surfaceAlt, surfaceHover, sideBg, line, lineStrong;
    QColor ink, muted, faint, ghost, ok, warn, danger;

    QColor accent;
    // `surface` tinted toward the accent: selected segments, soft backgrounds.
    QColor accentSoft;
    // Accent-filled marks the components paint, and what is drawn on them.
    QColor accentFill;
    QColor onAccent;
    // The theme's primary colour, and text and icons drawn on it.
    QColor primary;
    QColor onPrimary;

    // Tooltips and transient notices sit on this one dark chip.
    QColor chip;
    QColor onChip;

    static OrvyTokens forBrightness(OrvyBrightness brightness, const QColor &accent);
    // The brightness in force (OrvyColors::isDark) and the accent in force.
    static OrvyTokens current();

    // #0A1226 on fills brighter than 0.42 relative luminance, white otherwise.
    static QColor onFill(const QColor &fill);
};

} // namespace orvy
