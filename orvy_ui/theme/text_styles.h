#pragma once

#include "core/tokens.h"

#include <QColor>
#include <QFont>
#include <QStringList>

#include <array>
#include <optional>

namespace orvy {

enum class OrvyTextRole {
    HeadlineLarge,
    HeadlineMedium,
    HeadlineSmall,
    TitleLarge,
    TitleMedium,
    TitleSmall,
    BodyLarge,
    BodyMedium,
    BodySmall,
    LabelLarge,
    LabelMedium,
    LabelSmall,
};
inline constexpr int kOrvyTextRoleCount = 12;

// One role of the type scale: font, line height as a multiple of the size, and
// the colour (none: the text takes its control's foreground).
struct OrvyTextStyle
{
    QFont font;
    qreal pixelSize = 13;
    qreal lineHeight = 1.2;
    std::optional<QColor> colour;

    // The height of one line of this style, in logical pixels.
    int lineHeightPx() const;
};

using OrvyTextStyles = std::array<OrvyTextStyle, kOrvyTextRoleCount>;

// Families tried in order: the platform's interface font, then the Chinese
// faces for every character it lacks.
QStringList orvyFontFamilies();

// A font in logical pixels with the Chinese fallbacks. `letterSpacing` in
// pixels (0: the font's own spacing).
QFont orvyFont(qreal pixelSize, int weight = QFont::Normal, qreal letterSpacing = 0);

OrvyTextStyles orvyTextStyles(const OrvyTokens &colors);
const OrvyTextStyle &orvyTextStyle(const OrvyTextStyles &styles, OrvyTextRole role);

} // namespace orvy
