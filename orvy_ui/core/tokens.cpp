#include "core/tokens.h"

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

QColor rgb(QRgb value)
{
    return QColor::fromRgb(value);
}

} // namespace

OrvyTokens OrvyTokens::forBrightness(OrvyBrightness brightness, const QColor &accent)
{
    const bool dark = brightness == OrvyBrightness::Dark;
    const FixedTokens &f = dark ? kDarkTokens : kLightTokens;
    OrvyTokens t;
    t.dark = dark;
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

    t.accent = accent;
    t.accentSoft = OrvyColorMath::blend(t.surface, accent, dark ? 0.16 : 0.12);
    t.accentFill = dark ? accent : OrvyColorMath::darken(accent, kAccentFillSaturationStep);
    t.onAccent = onFill(t.accentFill);
    t.primary = dark ? accent : OrvyColorMath::darken(accent, kPrimarySaturationStep);
    t.onPrimary = onFill(t.primary);

    t.chip = rgb(f.chip);
    t.onChip = dark ? t.ink : QColor(Qt::white);
    return t;
}

OrvyTokens OrvyTokens::current()
{
    // Widgets read a token or two per paint; the table is only worked out
    // again when the brightness or the accent has changed since. Everything
    // that paints runs on the interface thread.
    const bool dark = OrvyColors::isDark();
    const QColor accent = OrvyPalette::accent();
    static OrvyTokens s_cached = forBrightness(OrvyBrightness::Dark, accent);
    if (s_cached.dark != dark || s_cached.accent != accent)
        s_cached = forBrightness(dark ? OrvyBrightness::Dark : OrvyBrightness::Light, accent);
    return s_cached;
}

QColor OrvyTokens::onFill(const QColor &fill)
{
    return OrvyColorMath::relativeLuminance(fill) > 0.42 ? rgb(0x0A1226) : rgb(0xFFFFFF);
}

} // namespace orvy
