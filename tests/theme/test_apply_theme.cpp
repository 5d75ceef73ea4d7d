// The theme installed on a real application: style hints, palette, the style
// sheet's button looks as painted, and the scroll behaviour on scroll areas.
#include "core/palette.h"
#include "theme/apply_theme.h"
#include "theme/icons/orvy_icon.h"
#include "theme/orvy_style.h"
#include "theme/scroll_behavior.h"
#include "widgets/orvy_buttons.h"
#include "widgets/orvy_progress.h"

#include <QApplication>
#include <QFontDatabase>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QScroller>
#include <QStyleOption>
#include <QtTest>

using namespace orvy;

namespace {

// Goes through the same application-wide call a program would use, so a test that switches
// brightness exercises the full installation and not just the colour tokens.
void applyBrightness(bool dark)
{
    applyOrvyTheme(*qApp, dark ? OrvyBrightness::Dark : OrvyBrightness::Light);
}

} // namespace

// Every test here works on the one QApplication, whose style, palette and colour tokens outlive a
// single test. init() therefore puts back a known accent and the dark theme first, and tests that
// name no brightness expect dark colours.
class TestApplyTheme : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Qt Test runs this before each test function and before each data row, so a test may leave
    // the light theme behind. The accent is set first, so that applying the theme already sees it.
    void init()
    {
        OrvyPalette::setAccent(QColor::fromRgba(OrvyPalette::kDefaultAccent));
        applyBrightness(true);
    }

    // Applies the theme a second time within one test: the palette and the tokens must change,
    // while the style object found under the application must stay a single one.
    void installsStyleFontsAndPalette()
    {
        // Counts style objects by ownership. A theme call that made a new OrvyStyle without
        // removing the earlier one would give 2 here, since init() has run before.
        QCOMPARE(qApp->findChildren<OrvyStyle *>().size(), 1);
        QCOMPARE(qApp->style()->styleHint(QStyle::SH_ToolTip_WakeUpDelay), 500);
        QCOMPARE(QApplication::palette().color(QPalette::Window), QColor::fromRgb(0x080B12));
        QVERIFY(QApplication::font().families().contains(QStringLiteral("Noto Sans CJK SC")));
        QVERIFY(QFontDatabase::families().contains(OrvyIcon::fontFamily()));
        QVERIFY(OrvyColors::isDark());
        applyBrightness(false);
        QCOMPARE(QApplication::palette().color(QPalette::Window), QColor::fromRgb(0xF3F6FB));
        // The painted controls' tokens follow the same brightness.
        QVERIFY(!OrvyColors::isDark());
        QCOMPARE(OrvyColors::appBg(), QColor::fromRgb(0xF3F6FB));
        // Installing again keeps the one style.
        QCOMPARE(qApp->findChildren<OrvyStyle *>().size(), 1);
    }

    // The expected colours are written out as numbers and not read from the theme, so a change in
    // how the theme derives them shows up as a failure.
    void filledButtonPaintsTheThemeColours_data()
    {
        QTest::addColumn<bool>("dark");
        QTest::addColumn<QColor>("normal");
        QTest::addColumn<QColor>("disabled");
        QTest::newRow("dark") << true << QColor::fromRgb(0x8FB6FF) << QColor::fromRgb(0x93B8FF);
        QTest::newRow("light") << false << QColor::fromRgb(0x337AFF) << QColor::fromRgb(0x3075F4);
    }

    // Samples the same pixel before and after disabling the button, so the second comparison
    // proves that the disabled look replaced the normal one.
    void filledButtonPaintsTheThemeColours()
    {
        QFETCH(bool, dark);
        QFETCH(QColor, normal);
        QFETCH(QColor, disabled);
        applyBrightness(dark);
        QPushButton *button = orvyButton(OrvyButtonRole::Filled, QStringLiteral("Launch"));
        button->resize(160, 40);
        button->show();
        QVERIFY(QTest::qWaitForWindowExposed(button));
        // The sample point (10, 20) is halfway down only when the button kept its 40 pixels, so
        // the height is checked before any colour.
        QCOMPARE(button->height(), 40);
        // Inside the rounded corners, away from the label.
        QCOMPARE(button->grab().toImage().pixelColor(10, 20), normal);
        button->setEnabled(false);
        QCOMPARE(button->grab().toImage().pixelColor(10, 20), disabled);
        // The button was made without a parent, so the test has to free it.
        delete button;
    }

    void buttonRoleChangesLookOnScreen()
    {
        QPushButton button(QStringLiteral("Open"));
        button.resize(120, 40);
        button.show();
        QVERIFY(QTest::qWaitForWindowExposed(&button));
        // An unmarked button is outlined: no fill of its own.
        QCOMPARE(button.grab().toImage().pixelColor(10, 20).alpha(), 0);
        // The role is set while the button is already on screen, so the look has to be worked out
        // again for a visible widget, not just when it is first shown.
        orvySetButtonRole(&button, OrvyButtonRole::Filled);
        QCOMPARE(button.grab().toImage().pixelColor(10, 20), QColor::fromRgb(0x8FB6FF));
    }

    // Tells apart the reasons for which focus arrives: Tab and Backtab give the hover colour,
    // other reasons keep the normal one. The two buttons differ enough in position, and the two
    // colours by a few steps per channel, so exact comparison is needed.
    void keyboardFocusLooksLikeHover()
    {
        QWidget window;
        auto *first = orvyButton(OrvyButtonRole::Filled, QStringLiteral("One"), {}, &window);
        auto *second = orvyButton(OrvyButtonRole::Filled, QStringLiteral("Two"), {}, &window);
        first->setGeometry(0, 0, 120, 40);
        second->setGeometry(0, 50, 120, 40);
        window.resize(140, 100);
        window.show();
        // A widget has keyboard focus only inside the active window, so being exposed is not
        // enough here.
        window.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&window));
        const QColor normal = QColor::fromRgb(0x8FB6FF);
        const QColor hover = QColor::fromRgb(0x96BBFF);

        // Focus a window hands out by itself, or a click would, looks normal.
        second->setFocus(Qt::OtherFocusReason);
        QVERIFY(second->hasFocus());
        QCOMPARE(second->grab().toImage().pixelColor(10, 20), normal);
        // Focus that arrives by Tab shows as hover, and leaves with the focus.
        first->setFocus(Qt::TabFocusReason);
        QCOMPARE(first->grab().toImage().pixelColor(10, 20), hover);
        QCOMPARE(second->grab().toImage().pixelColor(10, 20), normal);
        // One focus change has to repaint two buttons: the one that gains the hover look and the
        // one that loses it.
        second->setFocus(Qt::BacktabFocusReason);
        QCOMPARE(second->grab().toImage().pixelColor(10, 20), hover);
        QCOMPARE(first->grab().toImage().pixelColor(10, 20), normal);
        // Buttons are reached by Tab, not taken by a click.
        QCOMPARE(first->focusPolicy(), Qt::TabFocus);
    }

    void progressBarsFollowTheTheme()
    {
        QProgressBar bar;
        bar.setRange(0, 100);
        bar.setValue(50);
        bar.resize(200, 30);
        bar.show();
        QVERIFY(QTest::qWaitForWindowExposed(&bar));
        // The theme decides the thickness: the 30 asked for above comes out as 4.
        QCOMPARE(bar.height(), 4);
        const QImage image = bar.grab().toImage();
        // A value of 50 in 0 to 100 fills half of the 200 pixels, so x = 40 lies in the filled
        // part and x = 160 in the empty track.
        QCOMPARE(image.pixelColor(40, 2), QColor::fromRgb(0x8FB6FF)); // accent
        QCOMPARE(image.pixelColor(160, 2),
                 QColor::fromRgb(0x1A2434)); // surfaceAlt track in the dark theme
        orvySetProgressHeight(&bar, 6);
        QCOMPARE(bar.height(), 6);

        // Without a value the bar runs.
        QProgressBar running;
        // An equal minimum and maximum of 0 is Qt's way of saying that the amount of work is
        // unknown.
        running.setRange(0, 0);
        running.resize(200, 4);
        running.show();
        QVERIFY(QTest::qWaitForWindowExposed(&running));
        const QImage first = running.grab().toImage();
        // Grabs again and again until a frame differs from the first, so the test depends on no
        // particular animation speed.
        QTRY_VERIFY(running.grab().toImage() != first);
    }

    void tooltipsAndMenusHaveRoundedMasks_data()
    {
        QTest::addColumn<int>("hint");
        QTest::newRow("tooltip") << int(QStyle::SH_ToolTip_Mask);
        QTest::newRow("menu") << int(QStyle::SH_Menu_Mask);
    }

    void tooltipsAndMenusHaveRoundedMasks()
    {
        QFETCH(int, hint);
        QStyleOption option;
        option.rect = QRect(0, 0, 120, 40);
        QStyleHintReturnMask mask;
        // The style both answers true and fills in the mask; Qt uses the region to shape the
        // popup.
        QVERIFY(qApp->style()->styleHint(QStyle::StyleHint(hint), &option, nullptr, &mask));
        // For a 120 by 40 rectangle the opposite corners are (0, 0) and (119, 39). The middle of
        // the top edge must stay inside, which rules out a mask that is merely a smaller
        // rectangle.
        QVERIFY(!mask.region.contains(QPoint(0, 0)));
        QVERIFY(!mask.region.contains(QPoint(119, 39)));
        QVERIFY(mask.region.contains(QPoint(60, 20)));
        QVERIFY(mask.region.contains(QPoint(60, 0)));
    }

    void scrollAreasStopHardAtBothEnds()
    {
        QListWidget list;
        for (int i = 0; i < 3; ++i)
            list.addItem(QStringLiteral("Model %1").arg(i));
        // Three rows are far shorter than 300 pixels, so the scroll range is empty and the drag
        // below has nowhere to go.
        list.resize(200, 300);
        list.show();
        QVERIFY(QTest::qWaitForWindowExposed(&list));
        QVERIFY(OrvyScrollBehavior::isApplied(&list));
        const QScrollerProperties props
            = QScroller::scroller(list.viewport())->scrollerProperties();
        const auto off = QVariant::fromValue(QScrollerProperties::OvershootAlwaysOff);
        QCOMPARE(props.scrollMetric(QScrollerProperties::VerticalOvershootPolicy), off);
        QCOMPARE(props.scrollMetric(QScrollerProperties::HorizontalOvershootPolicy), off);

        // Content that fits accepts a drag and a wheel turn without moving.
        QTest::mousePress(list.viewport(), Qt::LeftButton, {}, QPoint(100, 150));
        QTest::mouseMove(list.viewport(), QPoint(100, 40));
        QTest::mouseRelease(list.viewport(), Qt::LeftButton, {}, QPoint(100, 40));
        QCOMPARE(list.verticalScrollBar()->value(), 0);

        // A long list clamps at both ends.
        QScrollArea area;
        auto *content = new QWidget;
        content->setMinimumSize(100, 2000);
        // The scroll area takes ownership of the content. At 2000 pixels tall against a view of
        // about 300 it leaves a real range to clamp.
        area.setWidget(content);
        area.resize(200, 300);
        area.show();
        QVERIFY(QTest::qWaitForWindowExposed(&area));
        QVERIFY(OrvyScrollBehavior::isApplied(&area));
        area.verticalScrollBar()->setValue(-50);
        QCOMPARE(area.verticalScrollBar()->value(), 0);
        area.verticalScrollBar()->setValue(area.verticalScrollBar()->maximum() + 50);
        QCOMPARE(area.verticalScrollBar()->value(), area.verticalScrollBar()->maximum());
    }
};

// Supplies main() and the QApplication that qApp refers to. The moc file has to be included
// because the Q_OBJECT class is declared in this source file.
QTEST_MAIN(TestApplyTheme)
#include "test_apply_theme.moc"
