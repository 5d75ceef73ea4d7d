/*
 * Draws a luck value with its verdict and picks one of two typed options. Both draws use the
 * caller's generator, so a seeded one repeats its results.
 */
#include "core/pages/fortune.h"

#include <array>

namespace orvy {

namespace {

struct Band
{
    int from;
    const char16_t *verdict;
};

// Highest band first; the first whose lower end the value reaches wins.
constexpr std::array<Band, 9> kBands { {
    { 96, u"欧皇附体，今天买彩票吧" },
    { 90, u"运气爆棚，适合干大事" },
    { 80, u"手气不错，稳" },
    { 65, u"中上水平，稍微努一下" },
    { 50, u"普普通通，够用" },
    { 35, u"有点背，低调点" },
    { 20, u"今天别赌任何东西" },
    { 8, u"极差，建议躺平" },
    { 0, u"非酋之王，明天再来" },
} };

} // namespace

QString FortuneResult::verdictFor(int value)
{
    // This relies on the descending order: 64 fails 96, 90, 80 and 65 and lands on 50.
    for (const Band &band : kBands) {
        if (value >= band.from)
            return QString::fromUtf16(band.verdict);
    }
    // Only a negative value gets here, as the last band starts at 0.
    return QString::fromUtf16(kBands.back().verdict);
}

FortuneResult FortuneResult::roll(QRandomGenerator &random)
{
    // bounded() leaves out its upper end, hence the + 1 that lets 100 be drawn.
    const int value = int(random.bounded(quint32(kMaxValue + 1)));
    return { value, verdictFor(value) };
}

namespace RandomPick {

std::optional<QString> choose(const QString &optionA, const QString &optionB,
                              QRandomGenerator &random)
{
    const QString a = optionA.trimmed();
    const QString b = optionB.trimmed();
    if (a.isEmpty() || b.isEmpty())
        return std::nullopt;
    return random.bounded(2u) == 0 ? a : b;
}

} // namespace RandomPick

} // namespace orvy
