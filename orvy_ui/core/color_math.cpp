/*
 * Works on 8-bit colour channels in two ways. blend() and layOver() mix them directly, while
 * darken() and withLightness() go through toHsl(), change the saturation or lightness and come
 * back through fromHsl() with the alpha carried across. contrastRatio() builds on
 * relativeLuminance(), which weighs linearised channels.
 */
#include "core/color_math.h"

#include <algorithm>
#include <cmath>

namespace orvy {

namespace OrvyColorMath {

namespace {
int mix(int s, int a, double t)
{
    // 10 to 20 at t = 0.25 is 12.5 and gives 12. A t outside 0 to 1 runs past the ends, so the
    // clamp is needed.
    return std::clamp(static_cast<int>(s + (a - s) * t), 0, 255);
}

double linear(int channel)
{
    const double c = channel / 255.0;
    return c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}

// Standard HSL in doubles; QColor's own HSL keeps only integers and would lose
// the precision the worked values depend on.
struct Hsl
{
    double h, s, l;
};

Hsl toHsl(const QColor &c)
{
    const double r = c.redF(), g = c.greenF(), b = c.blueF();
    const double mx = std::max({ r, g, b }), mn = std::min({ r, g, b });
    const double l = (mx + mn) / 2;
    // A grey has no hue, and the divisions by d below would divide by zero.
    if (mx == mn)
        return { 0, 0, l };
    const double d = mx - mn;
    const double s = l > 0.5 ? d / (2 - mx - mn) : d / (mx + mn);
    double h;
    // The hue is counted in sixths of the circle from the largest channel; adding 6 keeps it from
    // going negative. Red 1, green 0, blue 0.5 gives -0.5 + 6 = 5.5, so 330 degrees.
    if (mx == r)
        h = (g - b) / d + (g < b ? 6 : 0);
    else if (mx == g)
        h = (b - r) / d + 2;
    else
        h = (r - g) / d + 4;
    return { h * 60, s, l };
}

QColor fromHsl(const Hsl &hsl, int alpha)
{
    const double c = (1 - std::abs(2 * hsl.l - 1)) * hsl.s;
    const double hp = std::fmod(hsl.h, 360.0) / 60.0;
    // The middle channel's share: at 330 degrees hp is 5.5 and x is c / 2, which the last branch
    // gives to blue.
    const double x = c * (1 - std::abs(std::fmod(hp, 2.0) - 1));
    double r = 0, g = 0, b = 0;
    if (hp < 1) {
        r = c;
        g = x;
    } else if (hp < 2) {
        r = x;
        g = c;
    } else if (hp < 3) {
        g = c;
        b = x;
    } else if (hp < 4) {
        g = x;
        b = c;
    } else if (hp < 5) {
        r = x;
        b = c;
    } else {
        r = c;
        b = x;
    }
    // Lifts all three channels equally, so that the largest and smallest average to the lightness.
    const double m = hsl.l - c / 2;
    auto channel
        = [](double v) { return std::clamp(static_cast<int>(std::lround(v * 255)), 0, 255); };
    return QColor(channel(r + m), channel(g + m), channel(b + m), alpha);
}
} // namespace

QColor blend(const QColor &s, const QColor &a, double t)
{
    return QColor(mix(s.red(), a.red(), t), mix(s.green(), a.green(), t),
                  mix(s.blue(), a.blue(), t), mix(s.alpha(), a.alpha(), t));
}

QColor darken(const QColor &c, double satStep)
{
    Hsl hsl = toHsl(c);
    hsl.s = std::clamp(hsl.s + satStep, 0.0, 1.0);
    hsl.l = std::clamp(hsl.l - 0.18, 0.0, 1.0);
    return fromHsl(hsl, c.alpha());
}

double relativeLuminance(const QColor &c)
{
    return 0.2126 * linear(c.red()) + 0.7152 * linear(c.green()) + 0.0722 * linear(c.blue());
}

double contrastRatio(const QColor &a, const QColor &b)
{
    const double la = relativeLuminance(a), lb = relativeLuminance(b);
    // The 0.05 also keeps black from dividing by zero: white on black is 1.05 / 0.05 = 21. The
    // order of the arguments does not matter.
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

QColor withLightness(const QColor &c, double lightness)
{
    Hsl hsl = toHsl(c);
    hsl.l = std::clamp(lightness, 0.0, 1.0);
    return fromHsl(hsl, c.alpha());
}

QColor layOver(const QColor &colour, const QColor &base, int percent)
{
    // 50 percent gives 128, so 200 over 100 becomes 38300 / 255 = 150. The colours' own alpha is
    // ignored and the result is opaque.
    const int a = static_cast<int>(std::lround(255.0 * percent / 100.0));
    auto ch = [a](int c, int b) { return (a * c + (255 - a) * b) / 255; };
    return QColor(ch(colour.red(), base.red()), ch(colour.green(), base.green()),
                  ch(colour.blue(), base.blue()));
}

} // namespace OrvyColorMath

} // namespace orvy
