/*
 * Holds the process-wide look settings and gives painting code its colours. OrvyPalette parses
 * setting texts, stores accent, mode and contrast, and signals a change after storing it.
 * OrvyColors keeps a separate brightness flag, because the System mode alone names neither dark
 * nor light, and reads the token colours afresh on each call. Setting the mode does not touch that
 * flag; setDark() does.
 */
#include "core/palette.h"

#include "core/color_math.h"
#include "core/tokens.h"

#include <QRegularExpression>

namespace orvy {

OrvyPalette &OrvyPalette::instance()
{
    // Created on first use, so the order in which static objects start up doesn't matter.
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

OrvyContrast OrvyPalette::contrast()
{
    return instance().m_contrast;
}

void OrvyPalette::setContrast(OrvyContrast contrast)
{
    auto &self = instance();
    if (self.m_contrast == contrast)
        return;
    // Stored before the signal, so a directly connected slot that calls contrast() gets the new
    // value; the other setters keep the same order.
    self.m_contrast = contrast;
    Q_EMIT self.contrastChanged(contrast);
}

void OrvyPalette::applyContrast(const QString &text)
{
    setContrast(parseContrast(text));
}

OrvyContrast OrvyPalette::parseContrast(const QString &text)
{
    return text.trimmed().toLower() == u"high" ? OrvyContrast::High : OrvyContrast::Standard;
}

void OrvyPalette::setAccent(const QColor &colour)
{
    auto &self = instance();
    // Compares the RGBA values, because QColor's own equality also looks at the colour model: the
    // same colour given as HSL would count as a change.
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
    // Text that doesn't parse leaves the present accent in place.
    if (const auto colour = parseHex(text))
        setAccent(*colour);
}

std::optional<QColor> OrvyPalette::parseHex(const QString &text)
{
    QString hex = text.trimmed();
    if (hex.startsWith(u'#'))
        hex.remove(0, 1);
    // Eight digits are taken as alpha first, and the alpha is dropped: "#FF8FB6FF" becomes
    // "8FB6FF". The "#" has to go before the length is tested.
    if (hex.size() == 8)
        hex.remove(0, 2);
    static const QRegularExpression sixHexDigits(QStringLiteral("^[0-9A-Fa-f]{6}$"));
    if (!sixHexDigits.match(hex).hasMatch())
        return std::nullopt;
    // The pattern has admitted six hex digits only, so the conversion can't fail; the result is
    // opaque.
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
    // Empty or unknown text falls back to dark, the same mode the palette starts with.
    return OrvyThemeMode::Dark;
}

namespace {
// The brightness in force; the root application sets it before anything draws.
bool s_isDark = true;
} // namespace

bool OrvyColors::isDark()
{
    return s_isDark;
}

void OrvyColors::setDark(bool dark)
{
    // Emits nothing, so widgets already on screen need a repaint from elsewhere to show the new
    // brightness.
    s_isDark = dark;
}

QColor OrvyColors::appBg()
{
    return OrvyTokens::current().appBg;
}

QColor OrvyColors::surface()
{
    return OrvyTokens::current().surface;
}

QColor OrvyColors::surfaceAlt()
{
    return OrvyTokens::current().surfaceAlt;
}

QColor OrvyColors::surfaceHover()
{
    return OrvyTokens::current().surfaceHover;
}

QColor OrvyColors::sideBg()
{
    return OrvyTokens::current().sideBg;
}

QColor OrvyColors::line()
{
    return OrvyTokens::current().line;
}

QColor OrvyColors::lineStrong()
{
    return OrvyTokens::current().lineStrong;
}

QColor OrvyColors::ink()
{
    return OrvyTokens::current().ink;
}

QColor OrvyColors::muted()
{
    return OrvyTokens::current().muted;
}

QColor OrvyColors::faint()
{
    return OrvyTokens::current().faint;
}

QColor OrvyColors::ghost()
{
    return OrvyTokens::current().ghost;
}

QColor OrvyColors::ok()
{
    return OrvyTokens::current().ok;
}

QColor OrvyColors::warn()
{
    return OrvyTokens::current().warn;
}

QColor OrvyColors::danger()
{
    return OrvyTokens::current().danger;
}

QColor OrvyColors::accent()
{
    return OrvyTokens::current().accent;
}

QColor OrvyColors::accentSoft()
{
    return OrvyTokens::current().accentSoft;
}

QColor OrvyColors::accentFill()
{
    return OrvyTokens::current().accentFill;
}

QColor OrvyColors::onAccent()
{
    return OrvyTokens::current().onAccent;
}

QColor OrvyColors::pick(QRgb dark, QRgb light)
{
    // Depends on brightness alone, not on accent or contrast. fromRgb() ignores the alpha bits, so
    // the result is opaque for either value.
    return QColor::fromRgb(s_isDark ? dark : light);
}

QColor OrvyColors::darken(const QColor &c)
{
    // The step comes from the tokens, so a change to that constant changes this result too.
    return OrvyColorMath::darken(c, OrvyTokens::kAccentFillSaturationStep);
}

QColor OrvyColors::onFill(const QColor &fill)
{
    return OrvyTokens::onFill(fill);
}

} // namespace orvy
