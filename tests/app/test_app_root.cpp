/*
 * Drives an OrvyAppRoot through changes of mode, accent, language and desktop appearance, with
 * recorders in place of the real shell and theme. The root gets two callbacks: one builds a
 * ProbeShell and lists it, the other lists the brightness a theme was applied with, and the tests
 * read the outcome from those lists. Mode and accent are process-wide, so they are set before each
 * test and changed only after its fixture exists.
 */
#include "app/app_root.h"
#include "app/system_appearance.h"
#include "core/palette.h"

#include <QDBusVariant>
#include <QLabel>
#include <QtTest>

using namespace orvy;

namespace {

// Stands in for the shell page: remembers the brightness in force when it was
// built and counts the language-change events it receives.
class ProbeShell : public QWidget
{
public:
    explicit ProbeShell(QWidget *parent)
        : QWidget(parent)
        , builtDark(OrvyColors::isDark())
    {
    }
    bool builtDark;
    int languageChanges = 0;

protected:
    void changeEvent(QEvent *event) override
    {
        if (event->type() == QEvent::LanguageChange)
            ++languageChanges;
        QWidget::changeEvent(event);
    }
};

} // namespace

// The rebuild cascade: which changes recreate the shell and which only redraw it.
class TestAppRoot : public QObject
{
    Q_OBJECT

    struct Fixture
    {
        // The root comes last because its callbacks write to the lists and it points at the host
        // and the appearance; it is also destroyed first. The appearance starts from a light
        // platform palette, and the tests feed it portal changes by hand.
        QWidget host;
        OrvySystemAppearance appearance { false, false };
        QList<ProbeShell *> shells;
        QList<bool> themesApplied;
        OrvyAppRoot root { &host, &appearance,
                           [this](QWidget *parent) {
                               auto *shell = new ProbeShell(parent);
                               shells << shell;
                               return shell;
                           },
                           [this](bool dark) { themesApplied << dark; } };
    };

private Q_SLOTS:
    void init()
    {
        OrvyPalette::setMode(OrvyThemeMode::Dark);
        OrvyPalette::setAccent(QColor::fromRgba(OrvyPalette::kDefaultAccent));
    }

    void changes_data()
    {
        QTest::addColumn<QString>("change");
        // Counts the shell from start() too, so 1 means it was kept and 2 means it was rebuilt
        // once.
        QTest::addColumn<int>("shellsBuilt");
        QTest::addColumn<bool>("darkAfter");
        QTest::addColumn<int>("languageEvents");
        QTest::newRow("mode dark to light") << "light" << 2 << false << 0;
        QTest::newRow("mode to system, desktop light") << "system" << 2 << false << 0;
        // A new accent reaches the living shell as a LanguageChange event, just as a new language
        // does, so both rows expect one event and no rebuild.
        QTest::newRow("accent only") << "accent" << 1 << true << 1;
        QTest::newRow("language only") << "language" << 1 << true << 1;
        QTest::newRow("desktop turns dark while mode is dark") << "desktop" << 1 << true << 0;
    }
    void changes()
    {
        QFETCH(QString, change);
        QFETCH(int, shellsBuilt);
        QFETCH(bool, darkAfter);
        QFETCH(int, languageEvents);

        Fixture f;
        f.host.resize(400, 300);
        f.host.show();
        QVERIFY(QTest::qWaitForWindowExposed(&f.host));
        f.root.start();
        QCOMPARE(f.shells.size(), 1);
        QVERIFY(f.shells[0]->builtDark);
        QCOMPARE(f.themesApplied, QList<bool> { true });

        // The list holds raw pointers, which dangle once the root deletes a shell. The QPointer
        // turns null instead, so it can show that the old one is gone.
        QPointer<ProbeShell> first = f.shells[0];
        if (change == "light")
            OrvyPalette::setMode(OrvyThemeMode::Light);
        else if (change == "system")
            OrvyPalette::setMode(OrvyThemeMode::System);
        else if (change == "accent")
            OrvyPalette::setAccent(QColor("#7C6CFF"));
        else if (change == "language")
            f.root.onLanguageChanged();
        else if (change == "desktop")
            f.appearance.onSettingChanged("org.freedesktop.appearance", "color-scheme",
                                          QDBusVariant(1u));

        // Compared without waiting: the rebuild has to be finished when the call that made the
        // change returns.
        QCOMPARE(f.shells.size(), shellsBuilt);
        QCOMPARE(OrvyColors::isDark(), darkAfter);
        // The brightness is set before the new shell is built.
        QCOMPARE(f.shells.last()->builtDark, darkAfter);
        QCOMPARE(f.root.shell(), f.shells.last());
        QCOMPARE(f.themesApplied.last(), darkAfter);
        if (shellsBuilt == 1) {
            QCOMPARE(first->languageChanges, languageEvents);
        } else {
            // The old picture lies over the new shell and fades away.
            const auto overlays = [&f] {
                // Only direct children of the host are counted, so labels deeper inside a shell
                // are not taken for the overlay.
                return f.host.findChildren<QLabel *>(QString(), Qt::FindDirectChildrenOnly).size();
            };
            QCOMPARE(overlays(), 1);
            QTRY_COMPARE(overlays(), 0);
            // The old shell goes away once control is back in the event loop.
            QTRY_VERIFY(first.isNull());
        }
    }

    void aFlipBeforeTheFirstFrameDoesNotFade()
    {
        // As at start-up: the settings arrive before the window is on the screen.
        Fixture f;
        f.host.resize(400, 300);
        f.root.start();
        f.host.show();
        // show() has created the window handle, but no events have run yet, so nothing is exposed.
        // Waiting anywhere before the mode change would spoil the case.
        QVERIFY(!f.host.windowHandle()->isExposed());
        OrvyPalette::setMode(OrvyThemeMode::Light);
        QCOMPARE(f.shells.size(), 2);
        QCOMPARE(f.root.shell(), f.shells.last());
        QVERIFY(!f.shells.last()->builtDark);
        QCOMPARE(f.host.findChildren<QLabel *>(QString(), Qt::FindDirectChildrenOnly).size(), 0);
    }

    void systemModeFollowsTheDesktop()
    {
        Fixture f;
        OrvyPalette::setMode(OrvyThemeMode::System);
        f.root.start();
        QVERIFY(!OrvyColors::isDark());
        f.appearance.onSettingChanged("org.freedesktop.appearance", "color-scheme",
                                      QDBusVariant(1u));
        QCOMPARE(f.shells.size(), 2);
        QVERIFY(OrvyColors::isDark());
        // Other settings of the portal change nothing.
        f.appearance.onSettingChanged("org.freedesktop.appearance", "accent-color",
                                      QDBusVariant(2u));
        f.appearance.onSettingChanged("org.gnome.desktop", "color-scheme", QDBusVariant(2u));
        // Both signals carry 2, which as a colour scheme means light. Had either been taken for
        // one, the dark shell would have been replaced and the count would be 3.
        QCOMPARE(f.shells.size(), 2);
        // "No preference" falls back to what the platform palette said (light here).
        f.appearance.onSettingChanged("org.freedesktop.appearance", "color-scheme",
                                      QDBusVariant(0u));
        QCOMPARE(f.shells.size(), 3);
        QVERIFY(!OrvyColors::isDark());
    }

    void colorScheme_data()
    {
        QTest::addColumn<uint>("value");
        QTest::addColumn<int>("dark"); // -1 none, 0 light, 1 dark
        QTest::newRow("no preference") << 0u << -1;
        QTest::newRow("prefer dark") << 1u << 1;
        QTest::newRow("prefer light") << 2u << 0;
        QTest::newRow("unknown") << 7u << -1;
    }
    void colorScheme()
    {
        QFETCH(uint, value);
        QFETCH(int, dark);
        const auto result = OrvySystemAppearance::darkFromColorScheme(value);
        // An empty result becomes -1 while a present false becomes 0, which keeps "no answer"
        // apart from "light". The unknown value 7 must give -1, just as 0 does.
        QCOMPARE(result.has_value() ? int(*result) : -1, dark);
    }
};

QTEST_MAIN(TestAppRoot)
#include "test_app_root.moc"
