#include "theme/theme_colors.h"

#include "core/color_math.h"
#include "core/palette.h"

namespace orvy {

namespace {

// The token table lives once, in OrvyColors, keyed on the process-wide flag.
// To read it for a brightness that may not be the one in force, the flag is
// flipped for the duration of the reads and put back; everything runs on the
// interface thread, so nobody can observe the swap.
class TokenBrightnessScope
{
public:
    explicit TokenBrightnessScope(bool dark)
        : m_saved(OrvyColors::isDark())
    {
        OrvyColors::setDark(dark);
    }
    ~TokenBrightnessScope() { OrvyColors::setDark(m_saved); }
    TokenBrightnessScope(const TokenBrightnessScope &) = delete;
    TokenBrightnessScope &operator=(const TokenBrightnessScope &) = delete;

private:
    bool m_saved;
};

} // namespace

QColor orvyDarkenTheme(const QColor &c)
{
    return OrvyColorMath::darken(c, 0.072);
}

QColor orvyOnFill(const QColor &fill)
{
    return OrvyColorMath::relativeLuminance(fill) > 0.42 ? QColor::fromRgb(0x0A1226)
                                                         : QColor::fromRgb(0xFFFFFF);
}

OrvyThemeColors OrvyThemeColors::forBrightness(OrvyBrightness brightness)
{
    OrvyThemeColors c;
    c.dark = brightness == OrvyBrightness::Dark;
    {
        const TokenBrightnessScope scope(c.dark);
        c.appBg = OrvyColors::appBg();
        c.surface = OrvyColors::surface();
        c.surfaceAlt = OrvyColors::surfaceAlt();
        c.surfaceHover = OrvyColors::surfaceHover();
        c.sideBg = OrvyColors::sideBg();
        c.line = OrvyColors::line();
        c.lineStrong = OrvyColors::lineStrong();
        c.ink = OrvyColors::ink();
        c.muted = OrvyColors::muted();
        c.faint = OrvyColors::faint();
        c.ghost = OrvyColors::ghost();
        c.ok = OrvyColors::ok();
        c.warn = OrvyColors::warn();
        c.danger = OrvyColors::danger();
    }
    c.accent = OrvyPalette::accent();
    c.fill = c.dark ? c.accent : orvyDarkenTheme(c.accent);
    c.onFill = orvyOnFill(c.fill);
    c.soft = OrvyColorMath::blend(c.surface, c.accent, c.dark ? 0.16 : 0.12);
    c.chip = QColor::fromRgb(c.dark ? 0x1D2739 : 0x0E1522);
    c.onChip = c.dark ? c.ink : QColor(Qt::white);
    return c;
}

OrvyThemeColors OrvyThemeColors::current()
{
    return forBrightness(OrvyColors::isDark() ? OrvyBrightness::Dark : OrvyBrightness::Light);
}

} // namespace orvy
