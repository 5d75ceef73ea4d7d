/*
 * Prices theme colours, decides what the theme card marks as selected or affordable, and validates
 * a typed custom colour. Everything works on bare six-digit upper-case hex: the preset table holds
 * it, ThemeCardRules upper-cases the colour in force, and CustomColorInput returns it. costOf()
 * also serves to tell a custom colour from a preset, so the price constants must stay distinct.
 */
#include "core/pages/theme_color.h"

#include "core/i18n.h"

namespace orvy {

const QList<ThemeColor> &ThemeColor::presets()
{
    // Built on the first call and kept for the life of the program, so the returned reference
    // stays valid.
    static const QList<ThemeColor> table {
        { QStringLiteral("蓝色"), QString::fromLatin1(kFreeHex), kFreeCost,
          QStringLiteral("Blue") },
        { QStringLiteral("红色"), QStringLiteral("E74C3C"), kPresetCost, QStringLiteral("Red") },
        { QStringLiteral("绿色"), QStringLiteral("27AE60"), kPresetCost, QStringLiteral("Green") },
        { QStringLiteral("紫色"), QStringLiteral("9B59B6"), kPresetCost, QStringLiteral("Purple") },
        { QStringLiteral("橙色"), QStringLiteral("F39C12"), kPresetCost, QStringLiteral("Orange") },
        { QStringLiteral("青色"), QStringLiteral("1ABC9C"), kPresetCost, QStringLiteral("Cyan") },
        { QStringLiteral("粉色"), QStringLiteral("E91E63"), kPresetCost, QStringLiteral("Pink") },
        { QStringLiteral("深蓝"), QStringLiteral("2C3E50"), kPresetCost,
          QStringLiteral("Dark blue") },
    };
    return table;
}

QString ThemeColor::spokenName() const
{
    return I18n::language() == u"en" ? englishName : name;
}

int ThemeColor::costOf(const QString &colour)
{
    const QString key = QString(colour).remove(QLatin1Char('#')).toUpper();
    // Has to precede the loop: the free blue is in the table too, and a match there returns the
    // preset price. "#4a90d9" gives 0, "e74c3c" gives 50.
    if (key == QLatin1String(kFreeHex))
        return kFreeCost;
    for (const ThemeColor &preset : presets()) {
        if (preset.hex.toUpper() == key)
            return kPresetCost;
    }
    return kCustomCost;
}

ThemeCardRules::ThemeCardRules(int points, const std::optional<QString> &themeColor)
    : m_points(points)
{
    if (themeColor)
        m_inForce = themeColor->toUpper();
}

bool ThemeCardRules::isSelected(const ThemeColor &preset) const
{
    // An exact text comparison, so a preset's hex has to stay upper case without "#".
    return m_inForce && *m_inForce == preset.hex;
}

bool ThemeCardRules::isCustomSelected() const
{
    return m_inForce && ThemeColor::costOf(*m_inForce) == ThemeColor::kCustomCost;
}

bool ThemeCardRules::canAfford(const ThemeColor &preset) const
{
    // A free preset is affordable even with a negative balance.
    return preset.cost == 0 || m_points >= preset.cost;
}

bool ThemeCardRules::canAffordCustom() const
{
    return m_points >= ThemeColor::kCustomCost;
}

// " #7c6cff " becomes "7c6cff"; the case is kept until result().
CustomColorInput::CustomColorInput(const QString &text)
    : m_clean(QString(text).remove(QLatin1Char('#')).trimmed())
{
    m_valid = m_clean.size() == 6;
    // Explicit ASCII ranges reject other Unicode digits, which keeps the base-16 conversion in
    // colour() from failing.
    for (const QChar c : std::as_const(m_clean)) {
        const bool hexDigit
            = (c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F');
        if (!hexDigit)
            m_valid = false;
    }
}

std::optional<QColor> CustomColorInput::colour() const
{
    if (!m_valid)
        return std::nullopt;
    return QColor::fromRgb(QRgb(0xFF000000u | m_clean.toUInt(nullptr, 16)));
}

std::optional<QString> CustomColorInput::result() const
{
    if (!m_valid)
        return std::nullopt;
    return m_clean.toUpper();
}

} // namespace orvy
