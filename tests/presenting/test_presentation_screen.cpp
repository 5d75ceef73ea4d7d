/*
 * Checks how a screen is picked for a presentation. A table feeds hand-made screen lists and the
 * name of the window's screen to the pure choice function, so many layouts are covered without
 * real monitors. A last test asks the same question of the running application's own screens.
 */
#include "core/presentation_screen.h"

#include <QtTest>

using namespace orvy;
using Screen = PresentationScreen::Screen;

// Lets a QList of screens be stored in a QVariant, which test data columns rely on.
Q_DECLARE_METATYPE(QList<Screen>)

// A presentation goes to the screen the launcher's window is not on: with two
// screens the second one, with one that one.
class TestPresentationScreen : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void choose_data()
    {
        QTest::addColumn<QList<Screen>>("screens");
        QTest::addColumn<QString>("window");
        QTest::addColumn<QString>("chosen");

        // The flag is true for the laptop alone; a flagged screen is passed over when another one
        // is free.
        const Screen laptop { QStringLiteral("eDP-1"), true };
        const Screen projector { QStringLiteral("HDMI-1"), false };
        const Screen board { QStringLiteral("DP-2"), false };
        QTest::newRow("one screen") << QList<Screen> { laptop } << "eDP-1"
                                    << "eDP-1";
        QTest::newRow("two screens, window on the first")
            << QList<Screen> { laptop, projector } << "eDP-1"
            << "HDMI-1";
        QTest::newRow("two screens, window on the projector")
            << QList<Screen> { laptop, projector } << "HDMI-1"
            << "eDP-1";
        QTest::newRow("two screens listed projector first")
            << QList<Screen> { projector, laptop } << "eDP-1"
            << "HDMI-1";
        // No screen matches the window here, so both are candidates and the unflagged HDMI-1 wins.
        QTest::newRow("window screen unknown")
            << QList<Screen> { laptop, projector } << QString() << "HDMI-1";
        // Leaving out HDMI-1, where the window is, leaves eDP-1 and DP-2; eDP-1 is flagged, so
        // DP-2 is chosen.
        QTest::newRow("three screens: not the window's, not the desk's")
            << QList<Screen> { laptop, projector, board } << "HDMI-1"
            << "DP-2";
    }
    void choose()
    {
        QFETCH(QList<Screen>, screens);
        QFETCH(QString, window);
        QFETCH(QString, chosen);
        QCOMPARE(PresentationScreen::choose(screens, window), std::optional<QString>(chosen));
    }

    // An empty list gives no value, even when a window screen is named.
    void noScreenNoChoice() { QVERIFY(!PresentationScreen::choose({}, QStringLiteral("x"))); }

    // The application's own screens: offscreen there is one, and it is chosen.
    void theApplicationsScreens()
    {
        // The expected result holds only with a single screen, since with more the choice would
        // move away from the window's own.
        const QString only = QGuiApplication::primaryScreen()->name();
        QCOMPARE(PresentationScreen::chooseNow(only), std::optional<QString>(only));
    }
};

QTEST_MAIN(TestPresentationScreen)
#include "test_presentation_screen.moc"
