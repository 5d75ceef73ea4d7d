/*
 * Checks theme colours as exact bytes, through Qt Test tables: a _data slot supplies rows and the
 * slot of the same name runs once for each. Accent, mode and brightness are process-wide state, so
 * init() puts them back before every row and the slots may change them freely. tokens() reads
 * colours through that state, while tokensForBrightness() passes brightness and accent as
 * arguments and checks that the state plays no part. The arithmetic and the parsing are tested on
 * their own, which helps trace a wrong token to its source.
 */
#include "core/color_math.h"
#include "core/palette.h"
#include "core/tokens.h"

#include <QSignalSpy>
#include <QtTest>

#include <functional>

using namespace orvy;

// Lets the enum travel inside a QVariant, which is how test columns and the arguments caught by
// QSignalSpy are stored. The macro has to stand at global scope.
Q_DECLARE_METATYPE(OrvyThemeMode)

// The accent and theme-mode values, the colour tokens built from them, and the
// shared colour arithmetic, checked against values worked out by hand.
class TestPalette : public QObject
{
    Q_OBJECT

    static QColor rgb(QRgb value) { return QColor::fromRgb(value); }

    static QColor defaultAccent() { return QColor::fromRgba(OrvyPalette::kDefaultAccent); }

    // The tokens a row of a table may name.
    static QColor token(const QString &name)
    {
        // Holds functions, not colours, so the table is built once and each call still reads the
        // brightness and accent in force at that moment.
        static const QHash<QString, std::function<QColor()>> tokens {
            { "accent", &OrvyColors::accent },         { "accentSoft", &OrvyColors::accentSoft },
            { "accentFill", &OrvyColors::accentFill }, { "onAccent", &OrvyColors::onAccent },
            { "appBg", &OrvyColors::appBg },           { "surface", &OrvyColors::surface },
            { "sideBg", &OrvyColors::sideBg },
        };
        return tokens.value(name)();
    }

private Q_SLOTS:
    // Every test starts from the values the process starts with.
    void init()
    {
        // Qt Test calls this before each data row, not just each slot, so rows that expect the
        // default accent are not upset by the row before.
        OrvyPalette::setAccent(defaultAccent());
        OrvyPalette::setMode(OrvyThemeMode::Dark);
        OrvyColors::setDark(true);
    }

    void tokens_data()
    {
        QTest::addColumn<bool>("dark");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QColor>("expected");
        QTest::newRow("accent, dark") << true << "accent" << rgb(0x8FB6FF);
        // The dark value equals the 16 % mix in layOver_data(). The light one is paler than that
        // mix over white, ECF3FF: its red, 241, lies about 12 % of the way from 255 to 143.
        QTest::newRow("accentSoft, dark") << true << "accentSoft" << rgb(0x26334A);
        QTest::newRow("accentSoft, light") << false << "accentSoft" << rgb(0xF1F6FF);
        QTest::newRow("accentFill, dark: the accent itself")
            << true << "accentFill" << rgb(0x8FB6FF);
        QTest::newRow("accentFill, light: darkened") << false << "accentFill" << rgb(0x337AFF);
        QTest::newRow("onAccent, dark: ink on a bright fill")
            << true << "onAccent" << rgb(0x0A1226);
        QTest::newRow("onAccent, light: white on a deep fill")
            << false << "onAccent" << rgb(0xFFFFFF);
        QTest::newRow("appBg, dark") << true << "appBg" << rgb(0x080B12);
        QTest::newRow("appBg, light") << false << "appBg" << rgb(0xF3F6FB);
        QTest::newRow("surface, light") << false << "surface" << rgb(0xFFFFFF);
        QTest::newRow("sideBg, light: white like surface") << false << "sideBg" << rgb(0xFFFFFF);
        QTest::newRow("sideBg, dark") << true << "sideBg" << rgb(0x0C1119);
    }
    void tokens()
    {
        QFETCH(bool, dark);
        QFETCH(QString, name);
        QFETCH(QColor, expected);
        OrvyColors::setDark(dark);
        const QColor value = token(name);
        // Compared as #AARRGGBB text because QColor's == also looks at the colour spec and 16-bit
        // channels, so a colour computed in HSL could differ from an equal-looking RGB one.
        // HexArgb keeps alpha in the comparison.
        QCOMPARE(value.name(QColor::HexArgb), expected.name(QColor::HexArgb));
    }

    // The table for a brightness and an accent, whatever brightness is in
    // force: the two darkening steps, the text on fills and the chip.
    void tokensForBrightness_data()
    {
        QTest::addColumn<bool>("dark");
        QTest::addColumn<QColor>("accent");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QColor>("expected");
        const QColor teal = rgb(0x4FD1C5);
        // The two light rows differ by one in green and in blue, A296 against A397, enough to
        // catch a mix-up of the saturation steps 0.063 and 0.072 that darken_data() applies to the
        // same teal.
        QTest::newRow("teal, light: accentFill, the smaller step")
            << false << teal << "accentFill" << rgb(0x22A296);
        QTest::newRow("teal, light: primary, the larger step")
            << false << teal << "primary" << rgb(0x22A397);
        QTest::newRow("teal, dark: primary is the accent") << true << teal << "primary" << teal;
        QTest::newRow("teal, dark: ink on it") << true << teal << "onPrimary" << rgb(0x0A1226);
        // Dark mode does not imply ink: this violet takes white text, while teal and the default
        // accent take 0A1226.
        QTest::newRow("violet, dark: white on it")
            << true << rgb(0x7C6CFF) << "onPrimary" << rgb(0xFFFFFF);
        QTest::newRow("violet, light: soft")
            << false << rgb(0x7C6CFF) << "accentSoft" << rgb(0xEFEDFF);
        // The chip is dark at both brightnesses, so its text is light at both; ink here means
        // EAF0FA, not the 0A1226 used on bright fills.
        QTest::newRow("chip, dark") << true << defaultAccent() << "chip" << rgb(0x1D2739);
        QTest::newRow("chip, light") << false << defaultAccent() << "chip" << rgb(0x0E1522);
        QTest::newRow("onChip, dark: ink") << true << defaultAccent() << "onChip" << rgb(0xEAF0FA);
        QTest::newRow("onChip, light: white")
            << false << defaultAccent() << "onChip" << rgb(0xFFFFFF);
        QTest::newRow("line, light") << false << defaultAccent() << "line" << rgb(0xDEE6F1);
    }
    void tokensForBrightness()
    {
        QFETCH(bool, dark);
        QFETCH(QColor, accent);
        QFETCH(QString, name);
        QFETCH(QColor, expected);
        // Pointers to members let one slot read whichever field the row names. A new name in the
        // rows needs an entry here, since a missing key gives a null member pointer.
        static const QHash<QString, QColor OrvyTokens::*> fields {
            { "accentFill", &OrvyTokens::accentFill },
            { "primary", &OrvyTokens::primary },
            { "onPrimary", &OrvyTokens::onPrimary },
            { "accentSoft", &OrvyTokens::accentSoft },
            { "chip", &OrvyTokens::chip },
            { "onChip", &OrvyTokens::onChip },
            { "line", &OrvyTokens::line },
        };
        // The global brightness is set to the opposite of the one asked for, so a table that took
        // its colours from the global state would fail the row.
        OrvyColors::setDark(!dark);
        const OrvyTokens tokens = OrvyTokens::forBrightness(
            dark ? OrvyBrightness::Dark : OrvyBrightness::Light, accent);
        QCOMPARE((tokens.*fields.value(name)).name(QColor::HexArgb),
                 expected.name(QColor::HexArgb));
        QCOMPARE(tokens.dark, dark);
        QCOMPARE(OrvyColors::isDark(), !dark);
    }

    void luminance_data()
    {
        QTest::addColumn<QColor>("colour");
        QTest::addColumn<double>("expected");
        // The two fills take opposite text in tokens_data(): ink on 0.465, white on 0.218. White
        // and black fix the ends of the scale, written 1.0 and 0.0 because a plain 1 would be an
        // int in a double column.
        QTest::newRow("default accent") << rgb(0x8FB6FF) << 0.465;
        QTest::newRow("its light fill") << rgb(0x337AFF) << 0.218;
        QTest::newRow("white") << rgb(0xFFFFFF) << 1.0;
        QTest::newRow("black") << rgb(0x000000) << 0.0;
    }
    void luminance()
    {
        QFETCH(QColor, colour);
        QFETCH(double, expected);
        const double value = OrvyColorMath::relativeLuminance(colour);
        // Expected values are rounded to three decimals, so they may be off by up to half of
        // 0.001.
        QVERIFY2(qAbs(value - expected) < 0.0005, qPrintable(QString::number(value)));
    }

    void darken_data()
    {
        QTest::addColumn<QColor>("colour");
        QTest::addColumn<double>("satStep");
        QTest::addColumn<QColor>("expected");
        // A step of 0.063 is the tokens' own darkening (OrvyColors::darken).
        QTest::newRow("teal, tokens") << rgb(0x4FD1C5) << 0.063 << rgb(0x22A296);
        QTest::newRow("teal, theme") << rgb(0x4FD1C5) << 0.072 << rgb(0x22A397);
        // In HSL terms lightness falls from (143 + 255) / 510 = 0.78 to (51 + 255) / 510 = 0.60.
        // Both colours are fully saturated, so this row shows the lightness drop alone; the teal
        // rows show the saturation step.
        QTest::newRow("default accent, tokens") << rgb(0x8FB6FF) << 0.063 << rgb(0x337AFF);
        QTest::newRow("alpha kept")
            << QColor(0x4F, 0xD1, 0xC5, 0x80) << 0.063 << QColor(0x22, 0xA2, 0x96, 0x80);
        QTest::newRow("black stays black") << rgb(0x000000) << 0.063 << rgb(0x000000);
    }
    void darken()
    {
        QFETCH(QColor, colour);
        QFETCH(double, satStep);
        QFETCH(QColor, expected);
        QCOMPARE(OrvyColorMath::darken(colour, satStep).name(QColor::HexArgb),
                 expected.name(QColor::HexArgb));
        // Exact comparison works because the row stores the same literal. OrvyColors::darken()
        // takes no step, so the 0.072 row is left out.
        if (satStep == 0.063)
            QCOMPARE(OrvyColors::darken(colour).name(QColor::HexArgb),
                     expected.name(QColor::HexArgb));
    }

    // A coloured pill: the accent laid over surface at 16 % for its background
    // and 34 % for its border.
    void layOver_data()
    {
        QTest::addColumn<QColor>("base");
        QTest::addColumn<int>("percent");
        QTest::addColumn<QColor>("expected");
        // The rows pin the rounding as well as the mix. They fit an opacity of 41 / 255, which is
        // 16 % rounded to a byte, with fractions dropped: red 19 + (143 - 19) * 41 / 255 = 38.9
        // gives 38, or 0x26.
        QTest::newRow("background, dark") << rgb(0x131B28) << 16 << rgb(0x26334A);
        QTest::newRow("border, dark") << rgb(0x131B28) << 34 << rgb(0x3D4F71);
        QTest::newRow("background, light") << rgb(0xFFFFFF) << 16 << rgb(0xECF3FF);
        QTest::newRow("border, light") << rgb(0xFFFFFF) << 34 << rgb(0xD8E6FF);
        QTest::newRow("fully over") << rgb(0x131B28) << 100 << rgb(0x8FB6FF);
        QTest::newRow("not at all") << rgb(0x131B28) << 0 << rgb(0x131B28);
    }
    void layOver()
    {
        QFETCH(QColor, base);
        QFETCH(int, percent);
        QFETCH(QColor, expected);
        const QColor value = OrvyColorMath::layOver(defaultAccent(), base, percent);
        QCOMPARE(value.name(QColor::HexArgb), expected.name(QColor::HexArgb));
    }

    void parseHex_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("parses");
        QTest::newRow("#RRGGBB") << "#8FB6FF" << true;
        QTest::newRow("lower case, no hash") << "8fb6ff" << true;
        QTest::newRow("spaces around") << " #8FB6FF " << true;
        QTest::newRow("tabs and newline around") << "\t8FB6FF\n" << true;
        QTest::newRow("alpha byte dropped") << "#FF8FB6FF" << true;
        QTest::newRow("transparent alpha byte dropped") << "#008FB6FF" << true;
        QTest::newRow("eight digits, no hash") << "008FB6FF" << true;
        QTest::newRow("any two leading characters of eight") << "zz8FB6FF" << true;
        QTest::newRow("three digits") << "#8FB" << false;
        QTest::newRow("seven digits") << "#8FB6FFA" << false;
        QTest::newRow("not hexadecimal") << "#GG0000" << false;
        QTest::newRow("empty") << "" << false;
        QTest::newRow("only spaces") << "   " << false;
        // This is eight characters long, so a hash has to come off before counting: otherwise the
        // two hashes would pass as a dropped alpha pair. Taking off one leaves seven, which is
        // refused.
        QTest::newRow("two hashes") << "##8FB6FF" << false;
        // Six characters long, and Qt's number parsing accepts a leading plus, so a length check
        // and toUInt() alone would let it through.
        QTest::newRow("a sign and five digits") << "+8FB6F" << false;
        QTest::newRow("space inside") << "8FB 6FF" << false;
    }
    void parseHex()
    {
        QFETCH(QString, text);
        QFETCH(bool, parses);
        const auto colour = OrvyPalette::parseHex(text);
        QCOMPARE(colour.has_value(), parses);
        if (parses)
            QCOMPARE(colour->rgba(), QRgb(0xFF8FB6FF));
    }

    void parseMode_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<OrvyThemeMode>("expected");
        QTest::newRow("Light between spaces") << " Light " << OrvyThemeMode::Light;
        QTest::newRow("LIGHT") << "LIGHT" << OrvyThemeMode::Light;
        QTest::newRow("system") << "system" << OrvyThemeMode::System;
        QTest::newRow("System with a newline") << "System\n" << OrvyThemeMode::System;
        // A word other than light or system falls back to Dark. Case and outer white space are
        // ignored, but the whole word must match, as the lights row shows.
        QTest::newRow("auto") << "auto" << OrvyThemeMode::Dark;
        QTest::newRow("dark") << "dark" << OrvyThemeMode::Dark;
        QTest::newRow("empty") << "" << OrvyThemeMode::Dark;
        QTest::newRow("lights") << "lights" << OrvyThemeMode::Dark;
    }
    void parseMode()
    {
        QFETCH(QString, text);
        QFETCH(OrvyThemeMode, expected);
        QCOMPARE(OrvyPalette::parseMode(text), expected);
    }

    void apply_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QRgb>("expected");
        QTest::addColumn<bool>("notified");
        QTest::newRow("new colour") << "#7C6CFF" << QRgb(0xFF7C6CFF) << true;
        QTest::newRow("unparsable") << "#GG0000" << QRgb(0xFF8FB6FF) << false;
        QTest::newRow("empty") << "" << QRgb(0xFF8FB6FF) << false;
        QTest::newRow("the colour in force") << "#8FB6FF" << QRgb(0xFF8FB6FF) << false;
        // Sameness is judged on the parsed colour, not the text: after trimming and dropping ff
        // this is 8FB6FF again.
        QTest::newRow("the colour in force, spelt otherwise")
            << " ff8fb6ff" << QRgb(0xFF8FB6FF) << false;
    }
    void apply()
    {
        QFETCH(QString, text);
        QFETCH(QRgb, expected);
        QFETCH(bool, notified);
        // Created after init() has set the accent, so just the signals of apply() are counted.
        QSignalSpy spy(&OrvyPalette::instance(), &OrvyPalette::accentChanged);
        OrvyPalette::apply(text);
        QCOMPARE(OrvyPalette::accent().rgba(), expected);
        QCOMPARE(OrvyColors::accent().rgba(), expected);
        QCOMPARE(spy.count(), notified ? 1 : 0);
        if (notified)
            QCOMPARE(spy.first().first().value<QColor>().rgba(), expected);
    }

    void applyTheme_data()
    {
        QTest::addColumn<OrvyThemeMode>("start");
        QTest::addColumn<QString>("text");
        QTest::addColumn<OrvyThemeMode>("expected");
        QTest::addColumn<bool>("notified");
        QTest::newRow("dark to light")
            << OrvyThemeMode::Dark << " Light " << OrvyThemeMode::Light << true;
        QTest::newRow("light to system")
            << OrvyThemeMode::Light << "system" << OrvyThemeMode::System << true;
        // Unlike an unparsable accent, an unknown mode is not ignored: auto parses to Dark, so it
        // moves System to Dark and notifies, but stays silent when the mode is already Dark.
        QTest::newRow("system to dark by auto")
            << OrvyThemeMode::System << "auto" << OrvyThemeMode::Dark << true;
        QTest::newRow("dark while dark")
            << OrvyThemeMode::Dark << "dark" << OrvyThemeMode::Dark << false;
        QTest::newRow("auto while dark")
            << OrvyThemeMode::Dark << "auto" << OrvyThemeMode::Dark << false;
        QTest::newRow("LIGHT while light")
            << OrvyThemeMode::Light << "LIGHT" << OrvyThemeMode::Light << false;
    }
    void applyTheme()
    {
        QFETCH(OrvyThemeMode, start);
        QFETCH(QString, text);
        QFETCH(OrvyThemeMode, expected);
        QFETCH(bool, notified);
        // Set before the spy exists, so a signal from this move is not counted as one from
        // applyTheme().
        OrvyPalette::setMode(start);
        QSignalSpy spy(&OrvyPalette::instance(), &OrvyPalette::modeChanged);
        OrvyPalette::applyTheme(text);
        QCOMPARE(OrvyPalette::mode(), expected);
        QCOMPARE(spy.count(), notified ? 1 : 0);
        if (notified)
            QCOMPARE(spy.first().first().value<OrvyThemeMode>(), expected);
    }

    // The accent tokens follow a new accent at once; nothing keeps the old one.
    void accentTokensFollowTheAccent()
    {
        OrvyPalette::apply(QStringLiteral("#4FD1C5"));
        OrvyColors::setDark(false);
        QCOMPARE(OrvyColors::accentFill().name(), QStringLiteral("#22a296"));
        OrvyColors::setDark(true);
        QCOMPARE(OrvyColors::accentFill().name(), QStringLiteral("#4fd1c5"));
        // A new accent at the same brightness.
        OrvyPalette::apply(QStringLiteral("#7C6CFF"));
        // No setDark() call lies between, so colours kept per brightness and not refreshed on an
        // accent change would fail here.
        QCOMPARE(OrvyColors::accentSoft().name(), QStringLiteral("#23274a"));
    }
};

QTEST_GUILESS_MAIN(TestPalette)
#include "test_palette.moc"
