#include "core/palette.h"

#include "core/color_math.h"

#include <QRegularExpression>

namespace orvy {

OrvyPalette &OrvyPalette::instance()
{
    static OrvyPalette palette;
    return palette;
}

QColor OrvyPalette::accent()
{
    return instance().m_accent;
}

OrvyThemeMode OrvyPalette::mode()
{
    return instance().m_mode;
}

void OrvyPalette::setAccent(const QColor &colour)
{
    auto &self = instance();
    if (self.m_accent.rgba() == colour.rgba())
        return;
    self.m_accent = colour;
    Q_EMIT self.accentChanged(colour);
}

void OrvyPalette::setMode(OrvyThemeMode mode)
{
    auto &self = instance();
    if (self.m_mode == mode)
        return;
    self.m_mode = mode;
    Q_EMIT self.modeChanged(mode);
}

void OrvyPalette::apply(const QString &text)
{
    if (const auto colour = parseHex(text))
        setAccent(*colour);
}

std::optional<QColor> OrvyPalette::parseHex(const QString &text)
{
    QString hex = text.trimmed();
    if (hex.startsWith(u'#'))
        hex.remove(0, 1);
    if (hex.size() == 8)
        hex.remove(0, 2);
    static const QRegularExpression sixHexDigits(QStringLiteral("^[0-9A-Fa-f]{6}$"));
    if (!sixHexDigits.match(hex).hasMatch())
        return std::nullopt;
    return QColor::fromRgb(0xFF000000u | hex.toUInt(nullptr, 16));
}

void OrvyPalette::applyTheme(const QString &text)
{
    setMode(parseMode(text));
}

OrvyThemeMode OrvyPalette::parseMode(const QString &text)
{
    const QString word = text.trimmed().toLower();
    if (word == u"light")
        return OrvyThemeMode::Light;
    if (word == u"system")
        return OrvyThemeMode::System;
    return OrvyThemeMode::Dark;
}

namespace {
bool g_isDark = true;
} // namespace

bool OrvyColors::isDark()
{
    return g_isDark;
}
void OrvyColors::setDark(bool dark)
{
    g_isDark = dark;
}

QColor OrvyColors::pick(QRgb dark, QRgb light)
{
    return QColor::fromRgb(g_isDark ? dark : light);
}

QColor OrvyColors::appBg()
{
    return pick(0x080B12, 0xF3F6FB);
}
QColor OrvyColors::surface()
{
    return pick(0x131B28, 0xFFFFFF);
}
QColor OrvyColors::surfaceAlt()
{
    return pick(0x1A2434, 0xEDF2F9);
}
QColor OrvyColors::surfaceHover()
{
    return pick(0x202B3D, 0xE2EAF5);
}
QColor OrvyColors::sideBg()
{
    return pick(0x0C1119, 0xFFFFFF);
}
QColor OrvyColors::line()
{
    return pick(0x243044, 0xDEE6F1);
}
QColor OrvyColors::lineStrong()
{
    return pick(0x33425A, 0xC4D1E3);
}
QColor OrvyColors::ink()
{
    return pick(0xEAF0FA, 0x0E1522);
}
QColor OrvyColors::muted()
{
    return pick(0xA7B4C8, 0x48566B);
}
QColor OrvyColors::faint()
{
    return pick(0x7E8CA3, 0x69788E);
}
QColor OrvyColors::ghost()
{
    return pick(0x5C6A80, 0x94A2B6);
}
QColor OrvyColors::ok()
{
    return pick(0x74DFA8, 0x12714A);
}
QColor OrvyColors::warn()
{
    return pick(0xF2C57C, 0x9A5B00);
}
QColor OrvyColors::danger()
{
    return pick(0xF08A8A, 0xB3261E);
}

QColor OrvyColors::accent()
{
    return OrvyPalette::accent();
}

QColor OrvyColors::accentSoft()
{
    return OrvyColorMath::blend(surface(), accent(), g_isDark ? 0.16 : 0.12);
}

QColor OrvyColors::accentFill()
{
    return g_isDark ? accent() : darken(accent());
}

QColor OrvyColors::onAccent()
{
    return onFill(accentFill());
}

QColor OrvyColors::darken(const QColor &c)
{
    return OrvyColorMath::darken(c, 0.063);
}

QColor OrvyColors::onFill(const QColor &fill)
{
    return OrvyColorMath::relativeLuminance(fill) > 0.42 ? QColor::fromRgb(0x0A1226)
                                                         : QColor::fromRgb(0xFFFFFF);
}

} // namespace orvy
