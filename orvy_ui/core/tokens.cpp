#include "core/tokens.h"

#include "core/accent_contrast.h"
#include "core/color_math.h"
#include "core/palette.h"

namespace orvy {

namespace {

// The tokens that do not depend on the accent, one row per brightness.
struct FixedTokens
{
    QRgb appBg, surface, surfaceAlt, surfaceHover, sideBg, line, lineStrong;
    QRgb ink, muted, faint, ghost, ok, warn, danger;
    QRgb chip;
};

// The look as designed.
constexpr FixedTokens kDarkTokens {
    .appBg = 0x080B12,
    .surface = 0x131B28,
    .surfaceAlt = 0x1A2434,
    .surfaceHover = 0x202B3D,
    .sideBg = 0x0C1119,
    .line = 0x243044,
    .lineStrong = 0x33425A,
    .ink = 0xEAF0FA,
    .muted = 0xA7B4C8,
    .faint = 0x7E8CA3,
    .ghost = 0x5C6A80,
    .ok = 0x74DFA8,
    .warn = 0xF2C57C,
    .danger = 0xF08A8A,
    .chip = 0x1D2739,
};

constexpr FixedTokens kLightTokens {
    .appBg = 0xF3F6FB,
    .surface = 0xFFFFFF,
    .surfaceAlt = 0xEDF2F9,
    .surfaceHover = 0xE2EAF5,
    .sideBg = 0xFFFFFF,
    .line = 0xDEE6F1,
    .lineStrong = 0xC4D1E3,
    .ink = 0x0E1522,
    .muted = 0x48566B,
    .faint = 0x69788E,
    .ghost = 0x94A2B6,
    .ok = 0x12714A,
    .warn = 0x9A5B00,
    .danger = 0xB3261E,
    .chip = 0x0E1522,
};

// High contrast: the same families, pushed apart. Text tokens read at 4.5:1 or
// more on every page background and hover colour, `lineStrong` (outlines,
// switch borders) at 3:1 or more; the tables test checks each pair.
constexpr FixedTokens kDarkHighTokens {
    .appBg = 0x05070C,
    .surface = 0x111926,
    .surfaceAlt = 0x18212F,
    .surfaceHover = 0x1F2A3B,
    .sideBg = 0x090D14,
    .line = 0x3A4960,
    .lineStrong = 0x8A99B0,
    .ink = 0xF5F8FD,
    .muted = 0xD0D9E6,
    .faint = 0xB5C1D3,
    .ghost = 0xA3B0C4,
    .ok = 0x8CEDBB,
    .warn = 0xF7D38F,
    .danger = 0xFFA8A8,
    .chip = 0x1D2739,
};

constexpr FixedTokens kLightHighTokens {
    .appBg = 0xF3F6FB,
    .surface = 0xFFFFFF,
    .surfaceAlt = 0xEDF2F9,
    .surfaceHover = 0xE2EAF5,
    .sideBg = 0xFFFFFF,
    .line = 0xB4C2D6,
    .lineStrong = 0x5E6E86,
    .ink = 0x0A101C,
    .muted = 0x2F3B4D,
    .faint = 0x435066,
    .ghost = 0x4F5D73,
    .ok = 0x0B5C3B,
    .warn = 0x6E4000,
    .danger = 0x9E1B14,
    .chip = 0x0E1522,
};

const FixedTokens &fixedTokens(bool dark, OrvyContrast contrast)
{
    if (contrast == OrvyContrast::High)
        return dark ? kDarkHighTokens : kLightHighTokens;
    return dark ? kDarkTokens : kLightTokens;
}

QColor rgb(QRgb value)
{
    return QColor::fromRgb(value);
}

} // namespace

OrvyTokens OrvyTokens::forBrightness(OrvyBrightness brightness, const QColor &accent,
                                     OrvyContrast contrast)
{
    const bool dark = brightness == OrvyBrightness::Dark;
    const FixedTokens &f = fixedTokens(dark, contrast);
    OrvyTokens t;
    t.dark = dark;
    t.contrast = contrast;
    t.appBg = rgb(f.appBg);
    t.surface = rgb(f.surface);
    t.surfaceAlt = rgb(f.surfaceAlt);
    t.surfaceHover = rgb(f.surfaceHover);
    t.sideBg = rgb(f.sideBg);
    t.line = rgb(f.line);
    t.lineStrong = rgb(f.lineStrong);
    t.ink = rgb(f.ink);
    t.muted = rgb(f.muted);
    t.faint = rgb(f.faint);
    t.ghost = rgb(f.ghost);
    t.ok = rgb(f.ok);
    t.warn = rgb(f.warn);
    t.danger = rgb(f.danger);

    const double softBlend = dark ? 0.16 : 0.12;
    if (contrast == OrvyContrast::High) {
        // The fitted accent already reads on every page, so it is its own
        // fill: a second, darker shade would only lose contrast with its text.
        const OrvyAccentFit fit
            = fitAccent(accent,
                        { dark,
                          t.surface,
                          softBlend,
                          { t.appBg, t.surface, t.surfaceAlt, t.surfaceHover, t.sideBg },
                          { t.appBg, t.surface, t.sideBg },
                          kHighTextContrast,
                          kHighMarkContrast });
        t.accent = fit.accent;
        t.accentSoft = fit.soft;
        t.accentFill = fit.accent;
        t.primary = fit.accent;
    } else {
        t.accent = accent;
        t.accentSoft = OrvyColorMath::blend(t.surface, accent, softBlend);
        t.accentFill = dark ? accent : OrvyColorMath::darken(accent, kAccentFillSaturationStep);
        t.primary = dark ? accent : OrvyColorMath::darken(accent, kPrimarySaturationStep);
    }
    t.onAccent = onFill(t.accentFill);
    t.onPrimary = onFill(t.primary);
    // A disabled filled control: in the standard look a faint shade of its
    // fill; in high contrast the fill goes, so its faint text still reads.
    t.disabledFill = contrast == OrvyContrast::High
        ? t.surfaceAlt
        : OrvyColorMath::blend(t.primary, dark ? QColor(Qt::white) : QColor(Qt::black), 0.04);

    t.fieldLine = contrast == OrvyContrast::High ? t.lineStrong : t.line;

    t.chip = rgb(f.chip);
    t.onChip = dark ? t.ink : QColor(Qt::white);
    return t;
}

OrvyTokens OrvyTokens::current()
{
    // Widgets read a token or two per paint; the table is only worked out
    // again when the brightness or the accent has changed since. Everything
    // that paints runs on the interface thread.
    // The key is what the table was made from: a high-contrast table holds a
    // fitted accent, not the one asked for.
    const bool dark = OrvyColors::isDark();
    const QColor accent = OrvyPalette::accent();
    const OrvyContrast contrast = OrvyPalette::contrast();
    static QColor s_accent = accent;
    static OrvyTokens s_cached = forBrightness(OrvyBrightness::Dark, accent);
    if (s_cached.dark != dark || s_accent != accent || s_cached.contrast != contrast) {
        s_cached
            = forBrightness(dark ? OrvyBrightness::Dark : OrvyBrightness::Light, accent, contrast);
        s_accent = accent;
    }
    return s_cached;
}

QColor OrvyTokens::onFill(const QColor &fill)
{
    return OrvyColorMath::relativeLuminance(fill) > 0.42 ? rgb(0x0A1226) : rgb(0xFFFFFF);
}

} // namespace orvy
