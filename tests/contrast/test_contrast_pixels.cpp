#include "core/palette.h"
#include "keyboard/focus_ring.h"
#include "pixel_contrast.h"
#include "shell/nav_button.h"
#include "support/process_state.h"
#include "theme/apply_theme.h"
#include "widgets/components/orvy_hint.h"
#include "widgets/components/orvy_pill.h"
#include "widgets/components/orvy_text.h"
#include "widgets/controls/orvy_switch.h"
#include "widgets/orvy_buttons.h"

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QSlider>
#include <QStyleOptionSlider>
#include <QtTest>

#include <functional>

using namespace orvy;
using OrvyTest::PixelContrast;

namespace {

constexpr double kText = OrvyTokens::kHighTextContrast;
constexpr double kMark = OrvyTokens::kHighMarkContrast;
constexpr int kMargin = 16;

// A plain window of one token's colour with one widget on it, as a page or
// the sidebar would hold it.
struct Stage
{
    Stage(QColor (*background)(), QWidget *widget)
        : subject(widget)
    {
        window.setAutoFillBackground(true);
        QPalette palette = window.palette();
        palette.setColor(QPalette::Window, background());
        window.setPalette(palette);
        widget->setParent(&window);
        const QSize size = widget->sizeHint().expandedTo(QSize(24, 24));
        widget->setGeometry(QRect(QPoint(kMargin, kMargin), size));
        window.resize(size + QSize(2 * kMargin, 2 * kMargin));
        window.show();
    }
    PixelContrast shot() { return { window.grab().toImage() }; }
    QRect area() const { return subject->geometry(); }

    QWidget window;
    QWidget *subject;
};

QString describe(const char *what, double ratio)
{
    return QStringLiteral("%1: %2:1").arg(QLatin1String(what)).arg(ratio, 0, 'f', 2);
}

} // namespace

// The high-contrast look measured from the pixels the real widgets paint, in
// both brightnesses: every text at 4.5:1 against what it stands on, and the
// marks that carry meaning (the selected sidebar entry, the focus ring, the
// slider, the switch, a disabled button) at 3:1.
class TestContrastPixels : public QObject
{
    Q_OBJECT

    void useLook(bool dark, OrvyContrast contrast)
    {
        OrvyPalette::setContrast(contrast);
        applyOrvyTheme(*qApp, dark ? OrvyBrightness::Dark : OrvyBrightness::Light);
    }

private Q_SLOTS:
    // The tracker watches focus from its first use on.
    void initTestCase() { FocusRingTracker::instance(); }
    void init() { OrvyTest::resetProcessState(); }
    void cleanup() { OrvyTest::resetProcessState(); }

    void texts_data()
    {
        QTest::addColumn<bool>("dark");
        QTest::addColumn<QString>("what");
        const QStringList whats {
            "section eyebrow in the accent", "version pill", "tag pill", "hint", "filled button",
            "selected sidebar entry"
        };
        for (const bool dark : { true, false })
            for (const QString &what : whats)
                QTest::newRow(qPrintable((dark ? "dark, " : "light, ") + what)) << dark << what;
    }
    void texts()
    {
        QFETCH(bool, dark);
        QFETCH(QString, what);
        useLook(dark, OrvyContrast::High);

        QWidget *widget = nullptr;
        QColor (*background)() = &OrvyColors::surface;
        if (what == u"section eyebrow in the accent") {
            widget = new OrvyText(QStringLiteral("MODEL LIBRARY"),
                                  { 11, QFont::DemiBold, 1.8, 1.4, &OrvyColors::accent },
                                  OrvyText::Mode::Wrap);
        } else if (what == u"version pill") {
            widget = new OrvyPill(QStringLiteral("v1.0.0"), &OrvyColors::accent, false);
        } else if (what == u"tag pill") {
            widget = new OrvyPill(QStringLiteral("Astronomy"), true);
        } else if (what == u"hint") {
            widget = new OrvyHint(QStringLiteral("Drop model folders into .ORVY/model/"));
        } else if (what == u"filled button") {
            widget = orvyButton(OrvyButtonRole::Filled, QStringLiteral("Launch model"));
        } else {
            auto *entry = new ShellNavButton(QStringLiteral("home"), QStringLiteral("nav.home"));
            entry->setSelected(true);
            widget = entry;
            background = &OrvyColors::sideBg;
        }
        Stage stage(background, widget);
        QVERIFY(QTest::qWaitForWindowExposed(&stage.window));
        const double ratio = stage.shot().textRatio(stage.area());
        QVERIFY2(ratio >= kText, qPrintable(describe(qPrintable(what), ratio)));
    }

    // The same measurement tells the standard look's faint accent text apart:
    // the high table is what makes the difference, not a lenient measure.
    void standardLightAccentTextIsBelowTheMark()
    {
        useLook(false, OrvyContrast::Standard);
        Stage stage(&OrvyColors::surface,
                    new OrvyText(QStringLiteral("MODEL LIBRARY"),
                                 { 11, QFont::DemiBold, 1.8, 1.4, &OrvyColors::accent }));
        QVERIFY(QTest::qWaitForWindowExposed(&stage.window));
        QVERIFY(stage.shot().textRatio(stage.area()) < kText);
    }

    void marks_data()
    {
        QTest::addColumn<bool>("dark");
        for (const bool dark : { true, false })
            QTest::newRow(dark ? "dark" : "light") << dark;
    }

    void marks()
    {
        QFETCH(bool, dark);
        useLook(dark, OrvyContrast::High);

        // The selected sidebar entry stands out from the sidebar.
        {
            auto *entry = new ShellNavButton(QStringLiteral("home"), QStringLiteral("nav.home"));
            entry->setSelected(true);
            Stage stage(&OrvyColors::sideBg, entry);
            QVERIFY(QTest::qWaitForWindowExposed(&stage.window));
            const PixelContrast shot = stage.shot();
            const double ratio
                = OrvyColorMath::contrastRatio(shot.dominant(stage.area()), shot.at(QPoint(2, 2)));
            QVERIFY2(ratio >= kMark, qPrintable(describe("selected entry", ratio)));
        }
        // A disabled button's text still reads.
        {
            QPushButton *button = orvyButton(OrvyButtonRole::Filled, QStringLiteral("Launch"));
            button->setEnabled(false);
            Stage stage(&OrvyColors::surface, button);
            QVERIFY(QTest::qWaitForWindowExposed(&stage.window));
            const double ratio = stage.shot().textRatio(stage.area());
            QVERIFY2(ratio >= kMark, qPrintable(describe("disabled button", ratio)));
        }
        // The focus ring around a button reached by the keyboard.
        {
            QPushButton *button = orvyButton(OrvyButtonRole::Outlined, QStringLiteral("Retry"));
            Stage stage(&OrvyColors::appBg, button);
            QVERIFY(QTest::qWaitForWindowExposed(&stage.window));
            QApplication::setActiveWindow(&stage.window);
            QVERIFY(QTest::qWaitForWindowActive(&stage.window));
            // Focus that arrives by Tab shows the ring (the window's first
            // focus came by activation, so it is taken away first).
            button->clearFocus();
            button->setFocus(Qt::TabFocusReason);
            FocusRing *ring = FocusRingTracker::instance().ring();
            QVERIFY(ring && ring->isVisible());
            const PixelContrast shot = stage.shot();
            // The ring's left edge, half way down, against the page beside it.
            const QRect edge(ring->geometry().left(), ring->geometry().center().y() - 2,
                             FocusRing::kWidth, 4);
            const QColor page = shot.at(QPoint(1, 1));
            const double ratio
                = OrvyColorMath::contrastRatio(shot.strongestAgainst(edge, page), page);
            QVERIFY2(ratio >= kMark, qPrintable(describe("focus ring", ratio)));
        }
        // The slider's thumb against the page.
        {
            auto *slider = new QSlider(Qt::Horizontal);
            slider->setRange(0, 100);
            slider->setValue(40);
            slider->setFixedWidth(200);
            Stage stage(&OrvyColors::surface, slider);
            QVERIFY(QTest::qWaitForWindowExposed(&stage.window));
            QStyleOptionSlider option;
            option.initFrom(slider);
            option.orientation = Qt::Horizontal;
            option.minimum = 0;
            option.maximum = 100;
            option.sliderPosition = option.sliderValue = 40;
            const QRect thumb
                = slider->style()
                      ->subControlRect(QStyle::CC_Slider, &option, QStyle::SC_SliderHandle, slider)
                      .translated(slider->pos());
            const PixelContrast shot = stage.shot();
            const double ratio
                = OrvyColorMath::contrastRatio(shot.at(thumb.center()), shot.at(QPoint(1, 1)));
            QVERIFY2(ratio >= kMark, qPrintable(describe("slider thumb", ratio)));
        }
        // The switch, off and on: its outline or track against the page, and
        // its thumb against the track.
        for (const bool on : { false, true }) {
            auto *toggle = new OrvySwitch;
            toggle->setChecked(on);
            Stage stage(&OrvyColors::surface, toggle);
            QVERIFY(QTest::qWaitForWindowExposed(&stage.window));
            QTRY_COMPARE(toggle->thumbPosition(), on ? 1.0 : 0.0);
            const PixelContrast shot = stage.shot();
            const QRect track = stage.area(); // 52×32, the track fills it
            const QColor page = shot.at(QPoint(1, 1));
            const QPoint thumbCentre(track.left() + (on ? 36 : 16), track.center().y());
            // Off: the 2-wide outline along the top; on: the filled track.
            const QColor edge = on ? shot.at(QPoint(track.left() + 26, track.top() + 4))
                                   : shot.at(QPoint(track.left() + 26, track.top() + 1));
            const QColor trackFill
                = shot.at(QPoint(on ? track.left() + 12 : track.left() + 40, track.center().y()));
            const double outline = OrvyColorMath::contrastRatio(edge, page);
            const double thumb = OrvyColorMath::contrastRatio(shot.at(thumbCentre), trackFill);
            QVERIFY2(
                outline >= kMark,
                qPrintable(describe(on ? "switch on, track" : "switch off, outline", outline)));
            QVERIFY2(thumb >= kMark,
                     qPrintable(describe(on ? "switch on, thumb" : "switch off, thumb", thumb)));
        }
        // A disabled switch, off and on: its outline and thumb still stand
        // out from the page (the standard look fades it to 38 %).
        for (const bool on : { false, true }) {
            auto *toggle = new OrvySwitch;
            toggle->setChecked(on);
            toggle->setEnabled(false);
            Stage stage(&OrvyColors::surface, toggle);
            QVERIFY(QTest::qWaitForWindowExposed(&stage.window));
            QTRY_COMPARE(toggle->thumbPosition(), on ? 1.0 : 0.0);
            const PixelContrast shot = stage.shot();
            const QRect track = stage.area();
            const QColor page = shot.at(QPoint(1, 1));
            const QPoint thumbCentre(track.left() + (on ? 36 : 16), track.center().y());
            const double outline = OrvyColorMath::contrastRatio(
                shot.at(QPoint(track.left() + 26, track.top() + 1)), page);
            const double thumb = OrvyColorMath::contrastRatio(shot.at(thumbCentre), page);
            QVERIFY2(outline >= kMark, qPrintable(describe("disabled switch, outline", outline)));
            QVERIFY2(thumb >= kMark, qPrintable(describe("disabled switch, thumb", thumb)));
        }
        // A text field's border against the card it sits on.
        {
            auto *field = new QLineEdit;
            field->setFixedWidth(200);
            // The border at rest: a focused field draws it in the accent.
            field->setFocusPolicy(Qt::NoFocus);
            Stage stage(&OrvyColors::surface, field);
            QVERIFY(QTest::qWaitForWindowExposed(&stage.window));
            const PixelContrast shot = stage.shot();
            const QRect box = stage.area();
            const QColor page = shot.at(QPoint(1, 1));
            // The left edge, half way down, where the rounded corners are not.
            const QRect edge(box.left(), box.center().y() - 2, 2, 4);
            const double ratio
                = OrvyColorMath::contrastRatio(shot.strongestAgainst(edge, page), page);
            QVERIFY2(ratio >= kMark, qPrintable(describe("text field border", ratio)));
        }
    }
};

QTEST_MAIN(TestContrastPixels)
#include "test_contrast_pixels.moc"
