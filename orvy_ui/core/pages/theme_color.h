#pragma once

#include <QColor>
#include <QList>
#include <QString>

#include <optional>

namespace orvy {

// One accent colour the account page offers for points: a fixed Chinese
// colour word (shown as it is in both languages), six upper-case hex digits
// without "#", its price, and the colour's English word, which a screen
// reader speaking English says instead of the Chinese one.
struct ThemeColor
{
    static constexpr int kFreeCost = 0;
    static constexpr int kPresetCost = 50;
    // The page shows this price itself; the backend decides what is charged.
    static constexpr int kCustomCost = 150;
    static constexpr auto kFreeHex = "4A90D9";

    QString name;
    QString hex;
    int cost = 0;
    QString englishName;

    // What a reader says for this colour in the interface language.
    QString spokenName() const;

    // The eight presets, the free blue first, in the order they are drawn.
    static const QList<ThemeColor> &presets();

    // What a colour text costs: every "#" dropped and upper-cased, the free
    // blue is 0, any other preset 50, anything else (also an empty or
    // malformed text) 150. Checks nothing about the form of the text.
    static int costOf(const QString &colour);
};

// What the theme card draws for a user with `points` whose colour in force
// (as the backend reports it) is `themeColor`. Without a user the points
// count as 0 and there is no colour in force.
class ThemeCardRules
{
public:
    ThemeCardRules(int points, const std::optional<QString> &themeColor);

    // The colour in force in upper case, or none.
    const std::optional<QString> &colourInForce() const { return m_inForce; }
    bool isSelected(const ThemeColor &preset) const;
    bool isCustomSelected() const;
    // Only hints: the backend decides whether a change is allowed.
    bool canAfford(const ThemeColor &preset) const;
    bool canAffordCustom() const;

private:
    int m_points;
    std::optional<QString> m_inForce;
};

// The value typed into the custom colour dialog.
class CustomColorInput
{
public:
    static constexpr auto kInitialText = "#7C6CFF";

    explicit CustomColorInput(const QString &text);

    // The text with every "#" removed, then trimmed at both ends.
    const QString &cleanValue() const { return m_clean; }
    // Exactly six hexadecimal digits.
    bool isValid() const { return m_valid; }
    // The error line shows for a value that is neither empty nor valid.
    bool showsError() const { return !m_clean.isEmpty() && !m_valid; }
    // The opaque colour of a valid value.
    std::optional<QColor> colour() const;
    // What the dialog gives back: the six digits in upper case, no "#".
    std::optional<QString> result() const;

private:
    QString m_clean;
    bool m_valid = false;
};

} // namespace orvy
