// The theme worked out from the tokens and the accent: button looks per state,
// the light theme's darkened primary, on-fill text, pill blends, what the
// controls paint once it is applied, and the resources it depends on.
#include "core/palette.h"
#include "theme/apply_theme.h"
#include "theme/icons/orvy_icon.h"
#include "theme/text_styles.h"
#include "theme/theme_builder.h"
#include "widgets/components/orvy_pill.h"
#include "widgets/controls/orvy_segmented_buttons.h"
#include "widgets/controls/orvy_switch.h"

#include <QApplication>
#include <QFontDatabase>
#include <QFontInfo>
#include <QFontMetricsF>
#include <QLineEdit>
#include <QProgressBar>
#include <QToolTip>
#include <QVBoxLayout>
#include <QtTest>

using namespace orvy;

namespace {

// Builds an opaque colour from a plain 0xRRGGBB literal. fromRgb ignores the top byte, which is
// zero in those literals. With fromRgba the colours would be fully transparent and QCOMPARE, which
// also compares alpha, would fail against opaque ones.
QColor rgb(QRgb value)
{
    return QColor::fromRgb(value);
}

// Turns the "dark" column of the data tables into the enum that buildOrvyTheme and applyOrvyTheme
// take.
OrvyBrightness brightness(bool dark)
{
    return dark ? OrvyBrightness::Dark : OrvyBrightness::Light;
}

// Finds the tooltip by class name, because QTipLabel is private to Qt and can't be named as a type
// here. Hidden labels are skipped, and null means no tip is up yet, which lets the caller poll.
QWidget *visibleToolTip()
{
    for (QWidget *widget : QApplication::topLevelWidgets()) {
        if (widget->inherits("QTipLabel") && widget->isVisible())
            return widget;
    }
    return nullptr;
}

} // namespace

// Each slot with a matching _data slot runs once per row. Expected colours are either hex
// literals, which pin the exact result, or tokens of the built theme, which pin only which token
// is used. The accent and the brightness are process-wide, so the tests that change them rely on
// init() to start from a known state.
class TestThemeBuilder : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Qt Test calls this before each test function and again before each data row, so an accent or
    // brightness set by one row doesn't leak into the next.
    void init()
    {
        OrvyPalette::setAccent(QColor::fromRgba(OrvyPalette::kDefaultAccent));
        OrvyColors::setDark(true);
    }

    // In dark the fill moves towards white: red goes from 0x8F to 0x96 hovered and 0x9E pressed.
    // In light it moves towards black: blue goes from 0xFF to 0xED and 0xDB. The disabled fill
    // (0x93 and 0xF4 in those channels) lies between normal and hovered.
    void filledButtonStates_data()
    {
        QTest::addColumn<bool>("dark");
        QTest::addColumn<QColor>("normal");
        QTest::addColumn<QColor>("hovered");
        QTest::addColumn<QColor>("pressed");
        QTest::addColumn<QColor>("disabled");
        QTest::addColumn<QColor>("text");
        QTest::newRow("dark") << true << rgb(0x8FB6FF) << rgb(0x96BBFF) << rgb(0x9EC0FF)
                              << rgb(0x93B8FF) << rgb(0x0A1226);
        QTest::newRow("light") << false << rgb(0x337AFF) << rgb(0x2F71ED) << rgb(0x2B68DB)
                               << rgb(0x3075F4) << rgb(0xFFFFFF);
    }

    // Checks the precedence inside resolve() by setting several flags at once: disabled wins over
    // pressed, and pressed wins over hovered.
    void filledButtonStates()
    {
        QFETCH(bool, dark);
        QFETCH(QColor, normal);
        QFETCH(QColor, hovered);
        QFETCH(QColor, pressed);
        QFETCH(QColor, disabled);
        QFETCH(QColor, text);
        // Only the brightness is passed in; the accent comes from OrvyPalette, which init() has
        // set to the default.
        const OrvyTheme theme = buildOrvyTheme(brightness(dark));
        const OrvyButtonStyle &s = theme.filledButton;
        using State = OrvyButtonStyle::State;

        QCOMPARE(s.resolve(State {}).background, normal);
        QCOMPARE(s.resolve(State { .hovered = true }).background, hovered);
        // Keyboard focus has no fill of its own and shares the hovered one.
        QCOMPARE(s.resolve(State { .focused = true }).background, hovered);
        QCOMPARE(s.resolve(State { .pressed = true, .hovered = true }).background, pressed);
        QCOMPARE(s.resolve(State { .disabled = true, .pressed = true, .hovered = true }).background,
                 disabled);
        QCOMPARE(s.resolve(State {}).foreground, text);
        QCOMPARE(s.resolve(State { .hovered = true }).foreground, text);

        const OrvyTokens &c = theme.colors;
        // Hovering leaves the text colour alone, but disabling swaps it for the faint token,
        // whatever the on-fill colour is.
        QCOMPARE(s.resolve(State { .disabled = true }).foreground, c.faint);
        // The filled button's border is its fill, a stronger line while hovered.
        QCOMPARE(s.resolve(State {}).border, std::optional(normal));
        QCOMPARE(s.resolve(State { .hovered = true }).border, std::optional(c.lineStrong));
        QCOMPARE(s.resolve(State { .disabled = true }).border, std::optional(c.line));
        // The per-state fields the style sheet is written from agree.
        QCOMPARE(s.hovered.background, hovered);
        QCOMPARE(s.pressed.background, pressed);
        QCOMPARE(s.disabled.background, disabled);
    }

    void disabledOutlinedButton_data()
    {
        QTest::addColumn<bool>("dark");
        QTest::newRow("dark") << true;
        QTest::newRow("light") << false;
    }

    // Hovered is set together with disabled to show that a disabled button doesn't pick up the
    // hover fill. The enabled states are checked as well, as the contrast.
    void disabledOutlinedButton()
    {
        QFETCH(bool, dark);
        const OrvyTheme theme = buildOrvyTheme(brightness(dark));
        const auto look = theme.outlinedButton.resolve({ .disabled = true, .hovered = true });
        // Only alpha is compared, since the RGB part of a fully transparent colour has no visible
        // effect.
        QCOMPARE(look.background.alpha(), 0);
        QCOMPARE(look.foreground, theme.colors.faint);
        QCOMPARE(look.border, std::optional(theme.colors.line));

        const auto normal = theme.outlinedButton.resolve({});
        QCOMPARE(normal.background.alpha(), 0);
        QCOMPARE(normal.foreground, theme.colors.ink);
        QCOMPARE(normal.border, std::optional(theme.colors.lineStrong));
        // The outlined button is see-through at rest and gains a fill only from interaction:
        // surfaceAlt when hovered, surfaceHover when pressed.
        QCOMPARE(theme.outlinedButton.resolve({ .hovered = true }).background,
                 theme.colors.surfaceAlt);
        QCOMPARE(theme.outlinedButton.resolve({ .pressed = true }).background,
                 theme.colors.surfaceHover);
    }

    // A style built with std::nullopt as its border must stay borderless in the other states too.
    // The hovered and disabled looks of the filled button switch to lineStrong and line, and that
    // switch must not bring a border into being here.
    void buttonWithoutBorderHasNone()
    {
        const OrvyTokens c = OrvyTokens::forBrightness(OrvyBrightness::Dark, OrvyPalette::accent());
        const OrvyButtonStyle s = buttonStyle(c, { c.surfaceAlt, c.ink, std::nullopt, false });
        QVERIFY(!s.resolve({}).border.has_value());
        QVERIFY(!s.resolve({ .hovered = true }).border.has_value());
        QVERIFY(!s.resolve({ .disabled = true }).border.has_value());
    }

    // The text colour depends on the fill actually drawn, so one accent can give two answers.
    // 0x8FB6FF is the primary itself in dark and gets dark text, while in light the primary is
    // darkened to 0x337AFF and gets white. Violet gets white in both.
    void onFillFollowsAccentLuminance_data()
    {
        QTest::addColumn<QColor>("accent");
        QTest::addColumn<bool>("dark");
        QTest::addColumn<QColor>("onFill");
        QTest::newRow("default accent, dark") << rgb(0x8FB6FF) << true << rgb(0x0A1226);
        QTest::newRow("default accent, light") << rgb(0x8FB6FF) << false << rgb(0xFFFFFF);
        QTest::newRow("violet, dark") << rgb(0x7C6CFF) << true << rgb(0xFFFFFF);
        QTest::newRow("violet, light") << rgb(0x7C6CFF) << false << rgb(0xFFFFFF);
    }

    void onFillFollowsAccentLuminance()
    {
        QFETCH(QColor, accent);
        QFETCH(bool, dark);
        QFETCH(QColor, onFill);
        // The accent has to be set before the build, because the theme takes its colours from the
        // accent current at that moment.
        OrvyPalette::setAccent(accent);
        const OrvyTheme theme = buildOrvyTheme(brightness(dark));
        // The same on-fill colour must reach the token, the button text, the thumb of a
        // switched-on switch and the selection text in the palette, as all of them sit on the
        // primary.
        QCOMPARE(theme.colors.onPrimary, onFill);
        QCOMPARE(theme.filledButton.resolve({}).foreground, onFill);
        QCOMPARE(theme.switches.thumbOn, onFill);
        QCOMPARE(theme.palette.color(QPalette::HighlightedText), onFill);
    }

    // There is no column for dark, where the primary is expected to be the accent unchanged.
    void primaryFollowsAccent_data()
    {
        QTest::addColumn<QColor>("accent");
        QTest::addColumn<QColor>("lightPrimary");
        QTest::newRow("default") << rgb(0x8FB6FF) << rgb(0x337AFF);
        // The theme's own darkening step differs from the accentFill token's
        // for less saturated accents (#22A296 there).
        QTest::newRow("teal") << rgb(0x4FD1C5) << rgb(0x22A397);
    }

    void primaryFollowsAccent()
    {
        QFETCH(QColor, accent);
        QFETCH(QColor, lightPrimary);
        OrvyPalette::setAccent(accent);
        const OrvyTheme light = buildOrvyTheme(OrvyBrightness::Light);
        const OrvyTheme dark = buildOrvyTheme(OrvyBrightness::Dark);
        QCOMPARE(light.colors.primary, lightPrimary);
        QCOMPARE(dark.colors.primary, accent);
        QCOMPARE(light.palette.color(QPalette::Highlight), lightPrimary);
        QCOMPARE(dark.palette.color(QPalette::Highlight), accent);
        // The secondary colour, sliders and progress take the accent itself.
        QCOMPARE(light.slider.activeTrack, accent);
        QCOMPARE(light.progress.indicator, accent);
        // QColor::name gives lower-case hex such as "#337aff", so the search ignores case and
        // doesn't depend on how the style sheet spells its colours.
        QVERIFY(light.styleSheet.contains(lightPrimary.name(QColor::HexRgb), Qt::CaseInsensitive));
        QVERIFY(dark.styleSheet.contains(accent.name(QColor::HexRgb), Qt::CaseInsensitive));
    }

    // Sets the global brightness to the opposite of the one requested, so a builder that read the
    // global would return the wrong surface. The isDark() checks afterwards show that building
    // doesn't switch the global either. The accent is still shared state.
    void builderLooksAtItsArgumentOnly()
    {
        OrvyColors::setDark(true);
        const OrvyTheme light = buildOrvyTheme(OrvyBrightness::Light);
        QCOMPARE(light.colors.surface, rgb(0xFFFFFF));
        QCOMPARE(light.colors.accentSoft, rgb(0xF1F6FF));
        QVERIFY(OrvyColors::isDark());
        OrvyColors::setDark(false);
        const OrvyTheme dark = buildOrvyTheme(OrvyBrightness::Dark);
        QCOMPARE(dark.colors.surface, rgb(0x131B28));
        QCOMPARE(dark.colors.accentSoft, rgb(0x26334A));
        QVERIFY(!OrvyColors::isDark());
    }

    // What the controls show once the theme is applied, against values worked
    // out by hand from the token table and the default accent: the tooltip
    // chip, the switch and progress tracks, the selected segment and the text
    // field.
    void controlsPaintTheTheme_data()
    {
        // In dark the off track and the text field share 0x1A2434, so only the light row (0xDEE6F1
        // against 0xEDF2F9) can tell the two apart.
        QTest::addColumn<bool>("dark");
        QTest::addColumn<QColor>("chip");
        QTest::addColumn<QColor>("offTrack");
        QTest::addColumn<QColor>("primary");
        QTest::addColumn<QColor>("selected");
        QTest::addColumn<QColor>("field");
        QTest::newRow("dark") << true << rgb(0x1D2739) << rgb(0x1A2434) << rgb(0x8FB6FF)
                              << rgb(0x26334A) << rgb(0x1A2434);
        QTest::newRow("light") << false << rgb(0x0E1522) << rgb(0xDEE6F1) << rgb(0x337AFF)
                               << rgb(0xF1F6FF) << rgb(0xEDF2F9);
    }

    // Applies the theme to the whole application, shows real controls and samples single pixels
    // from grabs of them. The sample points are image pixels, which match widget coordinates at a
    // device pixel ratio of 1.
    void controlsPaintTheTheme()
    {
        QFETCH(bool, dark);
        QFETCH(QColor, chip);
        QFETCH(QColor, offTrack);
        QFETCH(QColor, primary);
        QFETCH(QColor, selected);
        QFETCH(QColor, field);
        applyOrvyTheme(*qApp, brightness(dark));

        QWidget window;
        auto *column = new QVBoxLayout(&window);
        auto *off = new OrvySwitch;
        auto *on = new OrvySwitch;
        on->setChecked(true);
        auto *bar = new QProgressBar;
        bar->setRange(0, 100);
        // A value of 10 in 100 on a bar 200 pixels wide fills about the first 20 pixels, so the
        // sample at x = 180 falls on the empty track.
        bar->setValue(10);
        // The last argument selects the second segment, index 1, which is the one sampled through
        // segmentRect(1) below.
        auto *segments = new OrvySegmentedButtons(
            { { QStringLiteral("A"), {} }, { QStringLiteral("B"), {} } }, 1);
        auto *edit = new QLineEdit;
        // The layout hands the controls to the window as children, which then deletes them. Left
        // alignment keeps each at its own width instead of stretching it over the column, which
        // the fixed sample points need.
        for (QWidget *w : std::initializer_list<QWidget *> { off, on, bar, segments, edit })
            column->addWidget(w, 0, Qt::AlignLeft);
        bar->setFixedWidth(200);
        edit->setFixedWidth(200);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));

        // Away from the thumb, inside the switch's outline: the track.
        QCOMPARE(off->grab().toImage().pixelColor(40, 16), offTrack);
        // When switched on, the thumb sits at the right, so the track is sampled near the left
        // end; the switched-off one above is sampled on the other side.
        QCOMPARE(on->grab().toImage().pixelColor(9, 16), primary);
        QCOMPARE(bar->grab().toImage().pixelColor(180, 2), offTrack);
        QCOMPARE(segments->grab().toImage().pixelColor(segments->segmentRect(1).left() + 4, 4),
                 selected);
        // The field is empty, so a point near its right end at mid-height meets neither text nor
        // the cursor.
        QCOMPARE(edit->grab().toImage().pixelColor(edit->width() - 10, edit->height() / 2), field);

        QToolTip::showText(window.mapToGlobal(QPoint(10, 10)), QStringLiteral("tip"), &window);
        QWidget *tip = nullptr;
        // The tip may not be up as soon as showText returns, so this retries until one is found.
        // The assignment inside the condition keeps the widget for the grab below.
        QTRY_VERIFY((tip = visibleToolTip()) != nullptr);
        QCOMPARE(tip->grab().toImage().pixelColor(tip->width() / 2, 2), chip);
        // Takes the tip down so that it doesn't stay up into later tests.
        QToolTip::hideText();
    }

    // The interface's own font comes first as a family the font database
    // holds: a generic name ("Sans Serif", what the toolkit reports without a
    // desktop theme) matches no family there, and the Chinese fallback would
    // then draw every Latin letter (and its files would be read for them).
    void latinTextIsDrawnInTheInterfaceFont()
    {
        const QStringList families = orvyFontFamilies();
        QVERIFY(!families.isEmpty());
        QVERIFY2(QFontDatabase::hasFamily(families.first()), qPrintable(families.join(u',')));
        const QFont body
            = orvyTextStyle(buildOrvyTheme(OrvyBrightness::Light).text, OrvyTextRole::BodyMedium)
                  .font;
        // QFontInfo reports the family that was really matched, whereas QFont would just repeat
        // the one requested.
        QCOMPARE(QFontInfo(body).family(), families.first());
    }

    // Font fallback tries families in list order, so the Chinese ones must come last, in this
    // exact order, in every text style.
    void textStylesCarryChineseFallbacks()
    {
        const OrvyTheme t = buildOrvyTheme(OrvyBrightness::Dark);
        const QStringList expected { QStringLiteral("PingFang SC"),
                                     QStringLiteral("Hiragino Sans GB"),
                                     QStringLiteral("Noto Sans CJK SC") };
        for (const OrvyTextStyle &style : t.text) {
            const QStringList families = style.font.families();
            // Guards the next line: with fewer than three families the start index would be
            // negative. With five, mid(2) yields the last three.
            QVERIFY2(families.size() >= 3, qPrintable(families.join(u',')));
            QCOMPARE(families.mid(families.size() - 3), expected);
        }
        const OrvyTextStyle &headline = orvyTextStyle(t.text, OrvyTextRole::HeadlineLarge);
        QCOMPARE(headline.font.pixelSize(), 28);
        QCOMPARE(headline.font.weight(), QFont::DemiBold);
        QCOMPARE(headline.colour, std::optional(t.colors.ink));
        // LabelLarge sets no colour of its own, unlike the headline (ink) and the body text
        // (muted).
        QVERIFY(!orvyTextStyle(t.text, OrvyTextRole::LabelLarge).colour.has_value());
        QCOMPARE(orvyTextStyle(t.text, OrvyTextRole::BodyMedium).colour,
                 std::optional(t.colors.muted));
        QCOMPARE(orvyTextStyle(t.text, OrvyTextRole::BodySmall).lineHeightPx(), 19);
    }

    // In dark the pill background equals the theme's accentSoft, 0x26334A, but in light it is
    // 0xECF3FF against accentSoft's 0xF1F6FF, so the token can't stand in for the pill's own
    // blend.
    void pillColours_data()
    {
        QTest::addColumn<bool>("dark");
        QTest::addColumn<QColor>("background");
        QTest::addColumn<QColor>("border");
        QTest::newRow("dark") << true << rgb(0x26334A) << rgb(0x3D4F71);
        QTest::newRow("light") << false << rgb(0xECF3FF) << rgb(0xD8E6FF);
    }

    void pillColours()
    {
        QFETCH(bool, dark);
        QFETCH(QColor, background);
        QFETCH(QColor, border);
        // The pill takes its colours from the global OrvyColors rather than from a built theme, so
        // the brightness is switched there.
        OrvyColors::setDark(dark);
        const OrvyPillColours coloured = OrvyPill::colours(OrvyColors::accent(), false);
        QCOMPARE(coloured.background, background);
        QCOMPARE(coloured.border, border);
        QCOMPARE(coloured.foreground, OrvyColors::accent());
        // With the second argument true the colour passed in has no effect: danger goes in, and
        // only neutral tokens come out.
        const OrvyPillColours neutral = OrvyPill::colours(OrvyColors::danger(), true);
        QCOMPARE(neutral.background, OrvyColors::surfaceAlt());
        QCOMPARE(neutral.border, OrvyColors::line());
        QCOMPARE(neutral.foreground, OrvyColors::faint());
    }

    void iconFontIsBundledWithEverySymbol()
    {
        QVERIFY(QFile::exists(QStringLiteral(":/orvy/icons/MaterialIcons-Regular.ttf")));
        // The font must be loaded before font metrics are taken, or the glyph checks below would
        // measure some substitute font.
        QVERIFY(OrvyIcon::ensureFontLoaded());
        const QFontMetricsF metrics(OrvyIcon::font(24));
        for (const QString &name : OrvyIcon::pageSymbols()) {
            // Two separate failures are told apart: a name with no code point, and a code point
            // the font has no glyph for. A failed QVERIFY2 leaves the function, so the optional is
            // read only when it holds a value.
            const auto cp = OrvyIcon::codepoint(name);
            QVERIFY2(cp.has_value(), qPrintable(name));
            QVERIFY2(metrics.inFontUcs4(*cp), qPrintable(name));
        }
        QVERIFY(!OrvyIcon::has(QStringLiteral("no_such_symbol")));
        // A drawn symbol leaves ink on the pixmap; an unknown one leaves none.
        const QImage drawn = OrvyIcon::pixmap(QStringLiteral("dashboard"), 24, Qt::red).toImage();
        const QImage blank
            = OrvyIcon::pixmap(QStringLiteral("no_such_symbol"), 24, Qt::red).toImage();
        // Counts every pixel that isn't fully transparent, including faint antialiased edges. A
        // null image has no rows and counts as 0.
        auto inked = [](const QImage &image) {
            int count = 0;
            for (int y = 0; y < image.height(); ++y)
                for (int x = 0; x < image.width(); ++x)
                    count += qAlpha(image.pixel(x, y)) > 0;
            return count;
        };
        // At a device pixel ratio of 1 the pixmap has 24 × 24 = 576 pixels, so more than 40 means
        // a real shape rather than a few specks.
        QVERIFY(inked(drawn) > 40);
        QCOMPARE(inked(blank), 0);
    }
};

// Creates a full QApplication, which the widgets, fonts, pixmaps and qApp used above require; a
// guiless main would not do.
QTEST_MAIN(TestThemeBuilder)
#include "test_theme_builder.moc"
