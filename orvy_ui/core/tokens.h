#pragma once

#include <QColor>

namespace orvy {

enum class OrvyBrightness { Light, Dark };

// Standard is the look as designed; High is for washed-out projectors and weak
// eyes: every text at least 4.5:1 against what it stands on, every mark that
// carries meaning (selection, focus, slider, switch, disabled) at least 3:1.
enum class OrvyContrast { Standard, High };

// The colour tokens of one brightness, one contrast and one accent, as plain
// values: the fixed tokens with their value for that brightness and contrast
// (one table each), and the colours made from the accent. Worked out from the
// arguments alone (never from the theme in force), so both brightnesses can be
// built side by side.
struct OrvyTokens
{
    // The HSL saturation step of the darkening that turns the accent into a
    // fill on light backgrounds. Painted marks (accentFill) take the smaller
    // one; the theme's primary colour (filled buttons, selection, switches)
    // the larger, so less saturated accents keep their punch there.
    static constexpr double kAccentFillSaturationStep = 0.063;
    static constexpr double kPrimarySaturationStep = 0.072;
    // What the high-contrast tables promise: text against what it stands on,
    // and marks that carry meaning against what surrounds them.
    static constexpr double kHighTextContrast = 4.5;
    static constexpr double kHighMarkContrast = 3.0;

    bool dark = true;
    OrvyContrast contrast = OrvyContrast::Standard;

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

    // The background of a filled control that is disabled.
    QColor disabledFill;
    // The border of a text field or a drop-down list: `line` as designed; in
    // high contrast `lineStrong`, so the field's edge is a mark at 3:1.
    QColor fieldLine;

    // Tooltips and transient notices sit on this one dark chip.
    QColor chip;
    QColor onChip;

    static OrvyTokens forBrightness(OrvyBrightness brightness, const QColor &accent,
                                    OrvyContrast contrast = OrvyContrast::Standard);
    // The brightness in force (OrvyColors::isDark), the contrast and the
    // accent in force (OrvyPalette).
    static OrvyTokens current();

    // #0A1226 on fills brighter than 0.42 relative luminance, white otherwise.
    static QColor onFill(const QColor &fill);
};

} // namespace orvy
