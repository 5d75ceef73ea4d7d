/*
 * Turns a typed colour into its canonical spelling, prices it from that spelling, and works out
 * how much of a paid price comes back and for how long.
 */
#include "accounts/theme_price.h"

#include <QRegularExpression>
#include <QStringList>

#include <algorithm>

namespace orvy::backend {

namespace ThemePrice {

std::optional<QString> normalise(const QString &text)
{
    // \z rather than $, which would also accept a trailing line break.
    static const QRegularExpression pattern(QStringLiteral("\\A#?([0-9A-Fa-f]{6})\\z"));
    const QRegularExpressionMatch match = pattern.match(text);
    if (!match.hasMatch())
        return std::nullopt;
    return match.captured(1).toUpper();
}

int priceOf(const QString &normalisedColor)
{
    static const QStringList paidPresets = {
        QStringLiteral("E74C3C"), QStringLiteral("27AE60"), QStringLiteral("9B59B6"),
        QStringLiteral("F39C12"), QStringLiteral("1ABC9C"), QStringLiteral("E91E63"),
        QStringLiteral("2C3E50"),
    };
    // Both comparisons are case-sensitive, so "e74c3c" would cost 150 instead of 50.
    if (normalisedColor == QLatin1String(freeColor))
        return 0;
    return paidPresets.contains(normalisedColor) ? presetPrice : customPrice;
}

int refundOf(int pricePaid)
{
    // Multiplied before dividing: 150 * 80 / 100 gives 120.
    return std::max(pricePaid, 0) * refundPercent / 100;
}

qint64 refundSecondsLeft(qint64 elapsedMs)
{
    const qint64 leftMs = qint64(refundWindowSeconds) * 1000 - std::max<qint64>(elapsedMs, 0);
    // Rounds up, so 1 ms left still counts as 1 second.
    return leftMs > 0 ? (leftMs + 999) / 1000 : 0;
}

} // namespace ThemePrice

} // namespace orvy::backend
