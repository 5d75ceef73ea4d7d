#pragma once

#include <QRandomGenerator>
#include <QString>

#include <optional>

namespace orvy {

// One fortune roll: a luck value from 0 to 100 and its verdict.
struct FortuneResult
{
    static constexpr int kMaxValue = 100;

    int value = 0;
    QString text;

    // The verdict of the band that holds `value`, tested from the top. The
    // verdicts are fixed Chinese texts, shown as they are in both languages.
    static QString verdictFor(int value);
    // Draws one of the 101 equally likely values from `random`.
    static FortuneResult roll(QRandomGenerator &random);
};

// The random pick between two typed options.
namespace RandomPick {

// Both options trimmed; none when either is empty after trimming (the page
// then asks for both). Otherwise the first option on a fair yes, the second
// on a no.
std::optional<QString> choose(const QString &optionA, const QString &optionB,
                              QRandomGenerator &random);

} // namespace RandomPick

} // namespace orvy
