// The account page's rules that need neither a backend nor a screen: prices
// of the theme colours, the custom colour field, what the theme card marks,
// the composed texts, the fortune bands and the random pick.
#include "core/i18n.h"
#include "core/pages/fortune.h"
#include "core/pages/theme_color.h"
#include "core/pages/user_texts.h"

#include <QtTest>

using namespace orvy;

// Checks pure functions and value types with no page object. Where a slot has a partner ending in
// _data, Qt Test runs it once for each row the partner adds, and QFETCH reads a column by name and
// exact type, so renaming a fetched variable means renaming its column too.
class TestUserRules : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Qt Test calls this before each test function and each data row. Tests that switch to Chinese
    // halfway do not switch back, so without this the next one would compare English texts against
    // Chinese ones.
    void init() { I18n::setLanguage(QStringLiteral("en")); }

    void presetsInTableOrder()
    {
        const QList<ThemeColor> &presets = ThemeColor::presets();
        QCOMPARE(presets.size(), 8);
        QStringList hexes;
        for (const ThemeColor &preset : presets)
            hexes << preset.hex;
        // The order matters beyond this test: the selection rows name presets by index, with 0 for
        // the free blue and 1 for red, and the card rules take the first entry as the free one.
        QCOMPARE(hexes,
                 (QStringList { "4A90D9", "E74C3C", "27AE60", "9B59B6", "F39C12", "1ABC9C",
                                "E91E63", "2C3E50" }));
        QCOMPARE(presets.first().name, QString("蓝色"));
        QCOMPARE(presets.first().cost, 0);
        QCOMPARE(presets.last().name, QString("深蓝"));
        // Starts at 1 because the preset at index 0 is the one that costs nothing.
        for (qsizetype i = 1; i < presets.size(); ++i)
            QCOMPARE(presets[i].cost, 50);
    }

    void costOf_data()
    {
        QTest::addColumn<QString>("colour");
        QTest::addColumn<int>("cost");
        QTest::newRow("free blue, lower case with hash") << "#4a90d9" << 0;
        QTest::newRow("red without hash") << "e74c3c" << 50;
        QTest::newRow("dark blue with hash") << "#2C3E50" << 50;
        // The three hashes go wherever they stand, leaving 1abc9c, which matches the preset 1ABC9C
        // without regard to case and so costs 50.
        QTest::newRow("every hash goes") << "##1abc#9c" << 50;
        QTest::newRow("a colour of one's own") << "#123456" << 150;
        // Pricing does not validate: a text that matches no preset, even an empty one, gets the
        // custom price of 150.
        QTest::newRow("empty") << "" << 150;
        QTest::newRow("not a colour") << "zzz" << 150;
        // Hashes are dropped but spaces are not, so the leading space turns a free colour into one
        // priced at 150. The custom colour field, by contrast, does trim.
        QTest::newRow("blue with a space is no preset") << " 4A90D9" << 150;
    }
    void costOf()
    {
        QFETCH(QString, colour);
        QFETCH(int, cost);
        QCOMPARE(ThemeColor::costOf(colour), cost);
    }

    // Valid and error are not opposites. A field that is blank once hashes and outer spaces are
    // gone is neither, so the user sees no error before typing anything.
    void customColorField_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("valid");
        QTest::addColumn<bool>("error");
        QTest::addColumn<QString>("result");
        QTest::newRow("pre-filled") << "#7C6CFF" << true << false << "7C6CFF";
        QTest::newRow("two hashes, lower case, trailing space")
            << "##7c6cff " << true << false << "7C6CFF";
        QTest::newRow("hash inside") << "7c#6cff" << true << false << "7C6CFF";
        QTest::newRow("lone hash") << "#" << false << false << "";
        QTest::newRow("empty") << "" << false << false << "";
        QTest::newRow("spaces only") << "   " << false << false << "";
        QTest::newRow("five digits") << "12345" << false << true << "";
        QTest::newRow("not hex") << "GGGGGG" << false << true << "";
        // Six characters long, but a plus is no hex digit. Checking the length and then handing
        // the text to a number parser that takes a sign would let it through.
        QTest::newRow("sign and five digits") << "+12345" << false << true << "";
        QTest::newRow("seven digits") << "1234567" << false << true << "";
        // Outer spaces are trimmed while an inner one counts as a wrong character, although the
        // length is six.
        QTest::newRow("inner space") << "12 456" << false << true << "";
    }
    void customColorField()
    {
        QFETCH(QString, text);
        QFETCH(bool, valid);
        QFETCH(bool, error);
        QFETCH(QString, result);
        const CustomColorInput input(text);
        QCOMPARE(input.isValid(), valid);
        QCOMPARE(input.showsError(), error);
        // A refused input has no result, and value_or maps that to the empty string the table uses
        // for it.
        QCOMPARE(input.result().value_or(QString()), result);
        QCOMPARE(input.colour().has_value(), valid);
        // A valid colour is fully opaque: 7C6CFF parses to 0x7C6CFF, and with the alpha byte set
        // the expected value is 0xFF7C6CFF. The guard is needed because an invalid input has no
        // colour to dereference.
        if (valid)
            QCOMPARE(input.colour()->rgba(), 0xFF000000u | result.toUInt(nullptr, 16));
    }

    // The limits are inclusive: exactly 50 points open the paid presets and exactly 150 the custom
    // colour, while 49 and 149 are one short.
    void cardRules_data()
    {
        QTest::addColumn<int>("points");
        QTest::addColumn<bool>("presetsOpen");
        QTest::addColumn<bool>("customOpen");
        QTest::newRow("49 points") << 49 << false << false;
        QTest::newRow("50 points") << 50 << true << false;
        QTest::newRow("149 points") << 149 << true << false;
        QTest::newRow("150 points") << 150 << true << true;
    }
    void cardRules()
    {
        QFETCH(int, points);
        QFETCH(bool, presetsOpen);
        QFETCH(bool, customOpen);
        // No colour is in force here, so the answers depend on the points alone.
        const ThemeCardRules rules(points, std::nullopt);
        const QList<ThemeColor> &presets = ThemeColor::presets();
        QVERIFY(rules.canAfford(presets.first())); // the free blue, always
        for (qsizetype i = 1; i < presets.size(); ++i)
            QCOMPARE(rules.canAfford(presets[i]), presetsOpen);
        QCOMPARE(rules.canAffordCustom(), customOpen);
    }

    void selection_data()
    {
        // The rows spell out std::optional<QString> because Qt Test requires each streamed value
        // to have exactly the type of its column.
        QTest::addColumn<std::optional<QString>>("inForce");
        QTest::addColumn<int>("selectedPreset"); // -1: none
        QTest::addColumn<bool>("custom");
        QTest::newRow("no colour") << std::optional<QString>() << -1 << false;
        QTest::newRow("free blue") << std::optional<QString>("4A90D9") << 0 << false;
        QTest::newRow("lower-case red") << std::optional<QString>("e74c3c") << 1 << false;
        QTest::newRow("own colour") << std::optional<QString>("7C6CFF") << -1 << true;
        // A backend that kept the "#" reports no preset and so the custom one.
        QTest::newRow("with hash") << std::optional<QString>("#E74C3C") << -1 << false;
    }
    void selection()
    {
        QFETCH(std::optional<QString>, inForce);
        QFETCH(int, selectedPreset);
        QFETCH(bool, custom);
        const ThemeCardRules rules(500, inForce);
        const QList<ThemeColor> &presets = ThemeColor::presets();
        // No index equals -1, so for such rows every preset must be unselected; for any other
        // value just the preset at that index may be selected.
        for (qsizetype i = 0; i < presets.size(); ++i)
            QCOMPARE(rules.isSelected(presets[i]), i == selectedPreset);
        // costOf drops the hash, so "#E74C3C" is a preset's price: not custom.
        QCOMPARE(rules.isCustomSelected(), custom);
    }

    // Below 60 the text counts seconds, from 60 on whole minutes rounded down: 3599 / 60 is 59.98
    // and shows 59. Minutes do not turn into hours, so 7200 shows 120.
    void formatRefund_data()
    {
        QTest::addColumn<int>("seconds");
        QTest::addColumn<QString>("english");
        QTest::addColumn<QString>("chinese");
        QTest::newRow("1") << 1 << "1 s"
                           << "1 秒";
        QTest::newRow("59") << 59 << "59 s"
                            << "59 秒";
        QTest::newRow("60") << 60 << "1 min"
                            << "1 分钟";
        QTest::newRow("3599") << 3599 << "59 min"
                              << "59 分钟";
        QTest::newRow("7200") << 7200 << "120 min"
                              << "120 分钟";
    }
    void formatRefund()
    {
        QFETCH(int, seconds);
        QFETCH(QString, english);
        QFETCH(QString, chinese);
        QCOMPARE(UserTexts::formatRefund(seconds), english);
        // The same call after the switch must give the other language, so the text has to be
        // looked up on each call and not kept from the first.
        I18n::setLanguage(QStringLiteral("zh-CN"));
        QCOMPARE(UserTexts::formatRefund(seconds), chinese);
    }

    // The two notices treat zero differently: a sign-in still shows +0, while a theme change drops
    // the refund clause unless the refund is positive. The full-width comma before the clause is
    // used in both languages.
    void composedNotices()
    {
        QCOMPARE(UserTexts::signinDone(10), QString("Signed in +10 Points"));
        QCOMPARE(UserTexts::signinDone(0), QString("Signed in +0 Points"));
        QCOMPARE(UserTexts::themeChanged(40), QString("Theme color updated，refunded +40"));
        QCOMPARE(UserTexts::themeChanged(0), QString("Theme color updated"));
        QCOMPARE(UserTexts::themeChanged(-5), QString("Theme color updated"));
        I18n::setLanguage(QStringLiteral("zh-CN"));
        QCOMPARE(UserTexts::themeChanged(40), QString("主题色已更新，已退回 +40"));
        QCOMPARE(UserTexts::signinDone(12), QString("签到成功 +12 积分"));
    }

    // The fraction is day / days held within 0 and 1, so day 31 of 30 is full and day -2 is empty.
    // A cycle length of 0 must give 0 without dividing.
    void cycleBar_data()
    {
        QTest::addColumn<int>("day");
        QTest::addColumn<int>("days");
        QTest::addColumn<double>("fraction");
        QTest::newRow("first day") << 1 << 30 << 1.0 / 30;
        QTest::newRow("half") << 15 << 30 << 0.5;
        QTest::newRow("last day, full") << 30 << 30 << 1.0;
        QTest::newRow("beyond the cycle, full") << 31 << 30 << 1.0;
        QTest::newRow("negative day, empty") << -2 << 30 << 0.0;
        QTest::newRow("no cycle length, empty") << 3 << 0 << 0.0;
    }
    void cycleBar()
    {
        QFETCH(int, day);
        QFETCH(int, days);
        QFETCH(double, fraction);
        // Doubles are compared with a relative tolerance, which leaves no slack around 0: the
        // empty rows need exactly 0.0.
        QCOMPARE(cycleFraction(day, days), fraction);
    }

    void fortuneBands_data()
    {
        QTest::addColumn<int>("value");
        QTest::addColumn<QString>("verdict");
        // Listed from the highest band down, because the loop below takes entry i + 1 as the band
        // just beneath entry i.
        const QList<QPair<int, QString>> bands {
            { 96, "欧皇附体，今天买彩票吧" }, { 90, "运气爆棚，适合干大事" },
            { 80, "手气不错，稳" },           { 65, "中上水平，稍微努一下" },
            { 50, "普普通通，够用" },         { 35, "有点背，低调点" },
            { 20, "今天别赌任何东西" },       { 8, "极差，建议躺平" },
            { 0, "非酋之王，明天再来" },
        };
        // Each band begins at its lower end; one below belongs to the next band.
        for (qsizetype i = 0; i < bands.size(); ++i) {
            const auto &[from, verdict] = bands[i];
            QTest::addRow("%d", from) << from << verdict;
            // The band from 96 adds 96 with its own verdict and 95 with that of the band from 90.
            // The band from 0 is skipped, as there is no lower one and i + 1 would run past the
            // list.
            if (from > 0)
                QTest::addRow("%d", from - 1) << from - 1 << bands[i + 1].second;
        }
        QTest::newRow("100") << 100 << bands.first().second;
    }
    void fortuneBands()
    {
        QFETCH(int, value);
        QFETCH(QString, verdict);
        QCOMPARE(FortuneResult::verdictFor(value), verdict);
    }

    void rollDrawsOneOfTheHundredAndOneValues()
    {
        // The same seed twice: the roll takes exactly one draw below 101.
        QRandomGenerator random(20240601);
        // Advances in step with the other generator. A second draw inside the roll, or another
        // bound, would put the two sequences out of step and fail the comparison.
        QRandomGenerator reference(20240601);
        QSet<int> seen;
        for (int i = 0; i < 3000; ++i) {
            const FortuneResult result = FortuneResult::roll(random);
            // The bound is exclusive, so 101 gives 0 to 100.
            QCOMPARE(result.value, int(reference.bounded(101u)));
            QCOMPARE(result.text, FortuneResult::verdictFor(result.value));
            seen.insert(result.value);
        }
        // Over 3000 draws every value turns up, both ends included.
        QCOMPARE(seen.size(), 101);
    }

    // The third column holds the outcomes allowed after trimming. Identical options are accepted
    // and count as one outcome, whereas an option that is blank after trimming refuses the pick.
    void pick_data()
    {
        QTest::addColumn<QString>("a");
        QTest::addColumn<QString>("b");
        QTest::addColumn<QStringList>("possible"); // empty: refused
        QTest::newRow("both empty") << ""
                                    << "" << QStringList {};
        QTest::newRow("second empty") << "tea"
                                      << "" << QStringList {};
        QTest::newRow("spaces count as empty") << "tea"
                                               << "   " << QStringList {};
        QTest::newRow("identical") << "tea"
                                   << "tea" << QStringList { "tea" };
        QTest::newRow("trimmed") << "  tea "
                                 << "\tcoffee" << QStringList { "tea", "coffee" };
    }
    void pick()
    {
        QFETCH(QString, a);
        QFETCH(QString, b);
        QFETCH(QStringList, possible);
        // Each row starts from the same seed, so its result does not depend on which rows ran
        // before.
        QRandomGenerator random(7);
        QSet<QString> seen;
        for (int i = 0; i < 64; ++i) {
            const std::optional<QString> picked = RandomPick::choose(a, b, random);
            // A refusal has to hold on each of the 64 tries; it must not depend on the draw.
            QCOMPARE(picked.has_value(), !possible.isEmpty());
            if (picked) {
                QVERIFY2(possible.contains(*picked), qPrintable(*picked));
                seen.insert(*picked);
            }
        }
        // 64 fair draws give both sides.
        QCOMPARE(seen.size(), possible.size());
    }

    // Fixes the mapping as well as the number of draws: one draw below 2 per pick, where 0 takes
    // the first option and 1 the second.
    void pickFollowsTheDraw()
    {
        QRandomGenerator random(99);
        QRandomGenerator reference(99);
        for (int i = 0; i < 32; ++i) {
            const QString expected = reference.bounded(2u) == 0 ? "A" : "B";
            QCOMPARE(RandomPick::choose("A", "B", random), std::optional<QString>(expected));
        }
    }
};

// Runs on a QCoreApplication, so no display is needed. The moc output is included after the class
// because Q_OBJECT is used in a source file.
QTEST_GUILESS_MAIN(TestUserRules)
#include "test_user_rules.moc"
