#pragma once

#include <QString>

#include <optional>

namespace orvy::backend {

// What the accent colours cost, as the launcher's theme card shows them: the
// default blue is free, the seven other presets cost 50 points and any other
// colour 150. A change within an hour of a paid one first gives back 80 % of
// what that one cost.
namespace ThemePrice {

inline constexpr char freeColor[] = "4A90D9";
inline constexpr int presetPrice = 50;
inline constexpr int customPrice = 150;
inline constexpr int refundPercent = 80;
inline constexpr int refundWindowSeconds = 3600;

// "RRGGBB" in upper case from six hexadecimal digits with or without one
// leading "#"; nothing for any other text.
std::optional<QString> normalise(const QString &text);

// The price of a colour already normalised.
int priceOf(const QString &normalisedColor);

int refundOf(int pricePaid);

// Seconds of the refund window left after a paid change made `elapsedMs` ago;
// 0 once the hour is over. A change dated in the future (clock turned back)
// counts as just made, so the window never exceeds one hour.
qint64 refundSecondsLeft(qint64 elapsedMs);

} // namespace ThemePrice

} // namespace orvy::backend
