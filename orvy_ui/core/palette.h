#pragma once

#include "core/tokens.h"

#include <QColor>
#include <QObject>

#include <optional>

namespace orvy {

enum class OrvyThemeMode { Dark, Light, System };

// The observable values that decide the look: the accent colour, the theme
// mode and the contrast. One instance for the process; signals fire only on a
// real change.
class OrvyPalette : public QObject
{
    Q_OBJECT
public:
    static constexpr QRgb kDefaultAccent = 0xFF8FB6FF;

    static OrvyPalette &instance();

    static QColor accent();
    static OrvyThemeMode mode();
    static OrvyContrast contrast();
    static void setAccent(const QColor &colour);
    static void setMode(OrvyThemeMode mode);
    static void setContrast(OrvyContrast contrast);

    // Makes `text` the accent when it parses and differs; otherwise nothing.
    static void apply(const QString &text);
    static std::optional<QColor> parseHex(const QString &text);
    // Makes the parsed mode current when it differs.
    static void applyTheme(const QString &text);
    static OrvyThemeMode parseMode(const QString &text);
    // Makes the parsed contrast current when it differs: "high" (trimmed, any
    // case) is high, every other text the standard look.
    static void applyContrast(const QString &text);
    static OrvyContrast parseContrast(const QString &text);

Q_SIGNALS:
    void accentChanged(const QColor &accent);
    void modeChanged(OrvyThemeMode mode);
    void contrastChanged(OrvyContrast contrast);

private:
    OrvyPalette() = default;
    QColor m_accent = QColor::fromRgba(kDefaultAccent);
    OrvyThemeMode m_mode = OrvyThemeMode::Dark;
    OrvyContrast m_contrast = OrvyContrast::Standard;
};

// The colour tokens in force, one accessor each, for widgets that paint: the
// brightness set with setDark() (applyOrvyTheme sets it) and the accent in
// force, read through OrvyTokens::current(). Read them at the moment of
// drawing; never keep one.
class OrvyColors
{
public:
    static bool isDark();
    // Written by the root application and applyOrvyTheme, before anything is drawn.
    static void setDark(bool dark);

    static QColor appBg();
    static QColor surface();
    static QColor surfaceAlt();
    static QColor surfaceHover();
    static QColor sideBg();
    static QColor line();
    static QColor lineStrong();
    static QColor ink();
    static QColor muted();
    static QColor faint();
    static QColor ghost();
    static QColor ok();
    static QColor warn();
    static QColor danger();

    static QColor accent();
    static QColor accentSoft();
    static QColor accentFill();
    static QColor onAccent();

    // The dark value while the dark theme is in force, else the light one.
    static QColor pick(QRgb dark, QRgb light);
    // HSL darkening of the accent for light-theme fills (the accentFill step).
    static QColor darken(const QColor &c);
    // #0A1226 on fills brighter than 0.42 relative luminance, else white.
    static QColor onFill(const QColor &fill);
};

} // namespace orvy
