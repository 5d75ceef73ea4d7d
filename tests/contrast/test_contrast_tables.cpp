#include "core/color_math.h"
#include "core/palette.h"
#include "core/tokens.h"
#include "support/process_state.h"
#include "theme/theme_builder.h"

#include <QtTest>

using namespace orvy;

namespace {

constexpr double kText = OrvyTokens::kHighTextContrast;
constexpr double kMark = OrvyTokens::kHighMarkContrast;

struct Pair
{
    QString what;
    QColor front;
    QColor back;
    double least;
};

// Every pair the widgets draw from the tokens, with what it must reach.
QList<Pair> pairsOf(const OrvyTheme &theme)
{
    const OrvyTokens &c = theme.colors;
    QList<Pair> pairs;
    const QList<std::pair<QString, QColor>> pages {
        { "appBg", c.appBg },           { "surface", c.surface },
        { "surfaceAlt", c.surfaceAlt }, { "surfaceHover", c.surfaceHover },
        { "sideBg", c.sideBg },
    };
    const QList<std::pair<QString, QColor>> texts {
        { "ink", c.ink }, { "muted", c.muted }, { "faint", c.faint },   { "ghost", c.ghost },
        { "ok", c.ok },   { "warn", c.warn },   { "danger", c.danger }, { "accent", c.accent },
    };
    for (const auto &[text, front] : texts)
        for (const auto &[page, back] : pages)
            pairs.append({ text + " on " + page, front, back, kText });
    // Pills: a colour's text on its own 16 % tint of the surface.
    for (const auto &[text, front] : texts)
        pairs.append(
            { text + " pill", front, OrvyColorMath::layOver(front, c.surface, 16), kText });
    pairs.append({ "accent on accentSoft (selected entry)", c.accent, c.accentSoft, kText });
    pairs.append({ "ink on accentSoft (selected segment)", c.ink, c.accentSoft, kText });
    pairs.append({ "onAccent on accentFill", c.onAccent, c.accentFill, kText });
    pairs.append({ "onPrimary on primary", c.onPrimary, c.primary, kText });
    pairs.append({ "filled button hovered", theme.filledButton.hovered.foreground,
                   theme.filledButton.hovered.background, kText });
    pairs.append({ "filled button pressed", theme.filledButton.pressed.foreground,
                   theme.filledButton.pressed.background, kText });
    pairs.append({ "tooltip", theme.tooltip.text, theme.tooltip.background, kText });
    pairs.append({ "notice", theme.notice.text, theme.notice.background, kText });
    pairs.append({ "disabled filled button", theme.filledButton.disabled.foreground,
                   theme.filledButton.disabled.background, kMark });

    for (const auto &[page, back] : { pages[0], pages[1], pages[4] })
        pairs.append({ "selected entry on " + page, c.accentSoft, back, kMark });
    for (const auto &[page, back] : pages) {
        pairs.append({ "focus ring and slider on " + page, c.accent, back, kMark });
        pairs.append({ "outline (lineStrong) on " + page, c.lineStrong, back, kMark });
    }
    pairs.append({ "slider, filled against the rest of the track", theme.slider.activeTrack,
                   theme.slider.inactiveTrack, kMark });
    pairs.append(
        { "switch off, thumb on track", theme.switches.thumbOff, theme.switches.trackOff, kMark });
    pairs.append(
        { "switch on, thumb on track", theme.switches.thumbOn, theme.switches.trackOn, kMark });
    pairs.append({ "switch on, track on surface", theme.switches.trackOn, c.surface, kMark });
    return pairs;
}

} // namespace

// The high-contrast token tables, pair by pair, for a spread of accents a user
// may choose: every text reaches 4.5:1 and every mark 3:1, in both
// brightnesses. The standard tables stay as they were.
class TestContrastTables : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init() { OrvyTest::resetProcessState(); }
    void cleanup() { OrvyTest::resetProcessState(); }

    void highTableMeetsItsThresholds_data()
    {
        QTest::addColumn<bool>("dark");
        QTest::addColumn<QColor>("accent");
        for (const char *accent : { "#8FB6FF", "#4A90D9", "#7C6CFF", "#4FD1C5", "#FFD400",
                                    "#FF3B30", "#111111", "#FFFFFF", "#808080" })
            for (const bool dark : { true, false })
                QTest::newRow(
                    qPrintable(QStringLiteral("%1 %2").arg(dark ? "dark" : "light", accent)))
                    << dark << QColor(accent);
    }
    void highTableMeetsItsThresholds()
    {
        QFETCH(bool, dark);
        QFETCH(QColor, accent);
        OrvyPalette::setAccent(accent);
        OrvyPalette::setContrast(OrvyContrast::High);
        const OrvyTheme theme = buildOrvyTheme(dark ? OrvyBrightness::Dark : OrvyBrightness::Light);
        QCOMPARE(theme.colors.contrast, OrvyContrast::High);
        QStringList failures;
        for (const Pair &pair : pairsOf(theme)) {
            const double ratio = OrvyColorMath::contrastRatio(pair.front, pair.back);
            if (ratio < pair.least)
                failures << QStringLiteral("%1: %2 on %3 is %4:1")
                                .arg(pair.what, pair.front.name(), pair.back.name())
                                .arg(ratio, 0, 'f', 2);
        }
        QVERIFY2(failures.isEmpty(), qPrintable(failures.join(QStringLiteral("; "))));
    }

    // The accent keeps its hue in high contrast: only its lightness moves.
    void highAccentKeepsItsHue()
    {
        for (const bool dark : { true, false }) {
            const OrvyTokens t
                = OrvyTokens::forBrightness(dark ? OrvyBrightness::Dark : OrvyBrightness::Light,
                                            QColor("#7C6CFF"), OrvyContrast::High);
            QVERIFY(qAbs(t.accent.hslHue() - QColor("#7C6CFF").hslHue()) <= 2);
        }
    }

    // The standard tables are the designed ones: the default contrast, the
    // same values as before, and most of these pairs fall short of the high
    // table's promise (which is why it exists).
    void standardTableIsTheDefaultAndUnchanged()
    {
        QCOMPARE(OrvyPalette::contrast(), OrvyContrast::Standard);
        const QColor accent = QColor::fromRgba(OrvyPalette::kDefaultAccent);
        const OrvyTokens light = OrvyTokens::forBrightness(OrvyBrightness::Light, accent);
        QCOMPARE(light.contrast, OrvyContrast::Standard);
        QCOMPARE(light.faint.name(), QStringLiteral("#69788e"));
        QCOMPARE(light.accent.name(), QStringLiteral("#8fb6ff"));
        QCOMPARE(light.accentSoft.name(), QStringLiteral("#f1f6ff"));
        QCOMPARE(light.accentFill.name(), QStringLiteral("#337aff"));
        QCOMPARE(light.disabledFill.name(), QStringLiteral("#3075f4"));
        const OrvyTokens dark = OrvyTokens::forBrightness(OrvyBrightness::Dark, accent);
        QCOMPARE(dark.accentSoft.name(), QStringLiteral("#26334a"));
        QCOMPARE(dark.disabledFill.name(), QStringLiteral("#93b8ff"));
        QVERIFY(OrvyColorMath::contrastRatio(light.accent, light.accentSoft) < kMark);
    }

    void parseContrast_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("high");
        QTest::newRow("high") << "high" << true;
        QTest::newRow("High with spaces") << "  High " << true;
        QTest::newRow("standard") << "standard" << false;
        QTest::newRow("empty") << "" << false;
        QTest::newRow("unknown") << "extra" << false;
    }
    void parseContrast()
    {
        QFETCH(QString, text);
        QFETCH(bool, high);
        QCOMPARE(OrvyPalette::parseContrast(text) == OrvyContrast::High, high);
    }
};

QTEST_MAIN(TestContrastTables)
#include "test_contrast_tables.moc"
