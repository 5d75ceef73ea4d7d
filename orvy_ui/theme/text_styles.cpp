#include "theme/text_styles.h"

#include <QFontDatabase>
#include <QFontInfo>

#include <cmath>

namespace orvy {

int OrvyTextStyle::lineHeightPx() const
{
    return static_cast<int>(std::ceil(pixelSize * lineHeight));
}

namespace {

// The family the desktop's interface font is drawn in. Without a desktop
// theme the toolkit names a generic family ("Sans Serif"), which the font
// database does not hold: in a list of families it would be passed over and
// the Chinese fallback would draw all Latin text. The family the system's
// font matching picks for it is a real one. Looked up once.
QString interfaceFamily()
{
    static const QString family = [] {
        const QFont system = QFontDatabase::systemFont(QFontDatabase::GeneralFont);
        if (QFontDatabase::hasFamily(system.family()))
            return system.family();
        return QFontInfo(system).family();
    }();
    return family;
}

} // namespace

QStringList orvyFontFamilies()
{
    const QString interfaceFamily = orvy::interfaceFamily();
    QStringList families;
    if (!interfaceFamily.isEmpty())
        families << interfaceFamily;
    families << QStringLiteral("PingFang SC") << QStringLiteral("Hiragino Sans GB")
             << QStringLiteral("Noto Sans CJK SC");
    return families;
}

QFont orvyFont(qreal pixelSize, int weight, qreal letterSpacing)
{
    QFont font;
    font.setFamilies(orvyFontFamilies());
    // QFont keeps pixel sizes whole; half sizes (12.5, 13.5) go through points
    // at the logical 96 dpi that logical pixels are measured in.
    if (std::abs(pixelSize - std::round(pixelSize)) < 0.01)
        font.setPixelSize(static_cast<int>(std::round(pixelSize)));
    else
        font.setPointSizeF(pixelSize * 72.0 / 96.0);
    font.setWeight(static_cast<QFont::Weight>(weight));
    if (letterSpacing != 0)
        font.setLetterSpacing(QFont::AbsoluteSpacing, letterSpacing);
    font.setHintingPreference(QFont::PreferVerticalHinting);
    return font;
}

OrvyTextStyles orvyTextStyles(const OrvyTokens &c)
{
    constexpr int semibold = QFont::DemiBold;
    constexpr int regular = QFont::Normal;
    auto style = [](qreal size, int weight, qreal spacing, qreal lineHeight,
                    std::optional<QColor> colour) {
        return OrvyTextStyle { orvyFont(size, weight, spacing), size, lineHeight, colour };
    };
    return {
        style(28, semibold, -0.2, 1.24, c.ink), // headlineLarge
        style(24, semibold, -0.2, 1.28, c.ink), // headlineMedium
        style(20, semibold, 0, 1.32, c.ink), // headlineSmall
        style(16, semibold, 0, 1.4, c.ink), // titleLarge
        style(14, semibold, 0, 1.45, c.ink), // titleMedium
        style(13, semibold, 0, 1.45, c.ink), // titleSmall
        style(14, regular, 0, 1.6, c.ink), // bodyLarge
        style(13, regular, 0, 1.6, c.muted), // bodyMedium
        style(12, regular, 0, 1.55, c.faint), // bodySmall
        style(13, semibold, 0, 1.2, std::nullopt), // labelLarge
        style(12, semibold, 0, 1.2, c.muted), // labelMedium
        style(11, semibold, 0.6, 1.2, c.faint), // labelSmall
    };
}

const OrvyTextStyle &orvyTextStyle(const OrvyTextStyles &styles, OrvyTextRole role)
{
    return styles[static_cast<std::size_t>(role)];
}

} // namespace orvy
