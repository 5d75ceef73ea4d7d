// The keyboard alone: Tab in reading order, Enter and Space press, Escape
// closes the dialog, arrows and Ctrl+1 … Ctrl+6 in the sidebar, and a focus
// ring in the accent colour on every control that the keyboard reaches.
#include "accessibility/install_accessibility.h"
#include "core/i18n.h"
#include "core/palette.h"
#include "core/shell_controller.h"
#include "keyboard/focus_ring.h"
#include "shell/nav_button.h"
#include "shell/shell_page.h"
#include "shell/sidebar.h"
#include "shell/update_bar.h"
#include "support/closed_port.h"
#include "support/process_state.h"
#include "support/scoped_env.h"
#include "support/task_runner.h"
#include "theme/apply_theme.h"
#include "widgets/controls/orvy_dialog.h"
#include "widgets/controls/orvy_segmented_buttons.h"
#include "widgets/controls/orvy_switch.h"
#include "widgets/orvy_buttons.h"

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QSlider>
#include <QVBoxLayout>
#include <QtTest>

using namespace orvy;

using OrvyTest::ScopedEnv;

namespace {

// The shell with no backend behind it, opened on the courseware page (which
// needs none), with the update bar showing.
struct Shell
{
    // The controller starts on page index 1, which the arrow-key test later relies on. The base
    // URL points at a closed local port, so requests to it find no listener.
    Shell()
        : baseUrl("ORVY_UI_BASE_URL",
                  QStringLiteral("http://127.0.0.1:%1").arg(OrvyTest::closedPort()).toUtf8())
        , controller(1)
    {
        page = new ShellPage(&controller);
        page->resize(1280, 800);
        page->show();
        // Keys go to the active window only.
        QApplication::setActiveWindow(page);
        // The outcome is kept in a field because a QVERIFY here would only leave the constructor
        // and the test would carry on. Each test that makes a Shell therefore checks active first.
        active = QTest::qWaitForWindowActive(page);
        controller.setUpdateStatus(false, QString(), QStringLiteral("Checking"), true);
    }
    // The page holds a pointer to the controller. Deleting it in the destructor body, before the
    // members are destroyed, keeps that pointer valid for as long as the page exists.
    ~Shell() { delete page; }

    // Members are built in the order of declaration, so both environment variables are set before
    // the controller is constructed and outlast it on the way down. Keep the two ScopedEnv fields
    // above the controller.
    ScopedEnv home { "ORVY_UI_HOME", QByteArray("/nonexistent-orvy-home") };
    ScopedEnv baseUrl;
    ShellController controller;
    ShellPage *page = nullptr;
    bool active = false;
};

// Presses Tab or Shift+Tab the given number of times and lists where the focus lands after each
// press. Each key goes to the widget that holds the focus at that moment; start only serves when
// none does. The starting widget is not listed unless the focus comes round to it again, and a
// lost focus shows up as a null entry.
QList<QWidget *> tabAround(QWidget *start, bool forward, int steps)
{
    QList<QWidget *> visited;
    for (int i = 0; i < steps; ++i) {
        QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : start,
                        forward ? Qt::Key_Tab : Qt::Key_Backtab);
        visited << QApplication::focusWidget();
    }
    return visited;
}

} // namespace

class TestKeyboard : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        orvy::installAccessibility();
        applyOrvyTheme(*qApp, OrvyBrightness::Dark);
    }

    void init() { OrvyTest::resetProcessState(); }

    void tabFollowsTheReadingOrder_data()
    {
        QTest::addColumn<bool>("forward");
        QTest::newRow("Tab") << true;
        QTest::newRow("Shift+Tab") << false;
    }

    // Walks one full circle, so the wrap at the end is tested as well. Going forward it starts on
    // the last control, and the first Tab must land on the first. Going backward it starts on the
    // first control and reverses the visited list before comparing. With seven sidebar entries,
    // three page buttons and one bar button, that makes 11 presses.
    void tabFollowsTheReadingOrder()
    {
        QFETCH(bool, forward);
        Shell shell;
        QVERIFY(shell.active);
        // The buttons looked up below belong to the page, and findChild returns null for a child
        // that has not been built yet, so the page has to be showing first.
        QTRY_COMPARE(shell.page->content(), ShellPage::Content::Page);
        // The page was built after the update bar; it is still read before it.
        QList<QWidget *> expected;
        for (ShellNavButton *entry : shell.page->sidebar()->navButtons())
            expected << entry;
        expected << shell.page->findChild<QPushButton *>(QStringLiteral("coursewareRefresh"))
                 << shell.page->findChild<QPushButton *>(QStringLiteral("coursewareFullScreen"))
                 << shell.page->findChild<QPushButton *>(QStringLiteral("coursewarePresent"));
        const auto barButtons = shell.page->updateBar()->findChildren<QPushButton *>();
        QCOMPARE(barButtons.size(), 1);
        expected << barButtons.first();
        // A misspelt object name would put a null in the list, and a null could later match a
        // moment without focus in the visited list.
        QVERIFY(!expected.contains(nullptr));

        QWidget *first = forward ? expected.last() : expected.first();
        first->setFocus(Qt::TabFocusReason);
        QTRY_COMPARE(QApplication::focusWidget(), first);
        QList<QWidget *> visited = tabAround(first, forward, int(expected.size()));
        if (!forward)
            std::reverse(visited.begin(), visited.end());
        QCOMPARE(visited, expected);
    }

    void enterAndSpacePress_data()
    {
        QTest::addColumn<int>("key");
        QTest::newRow("Space") << int(Qt::Key_Space);
        QTest::newRow("Return") << int(Qt::Key_Return);
        QTest::newRow("Enter") << int(Qt::Key_Enter);
    }

    void enterAndSpacePress()
    {
        // The key travels through the data table as an int and is cast back to Qt::Key at each
        // press.
        QFETCH(int, key);
        QWidget window;
        auto *column = new QVBoxLayout(&window);
        QPushButton *button = orvyButton(OrvyButtonRole::Filled, QStringLiteral("Launch"));
        QPushButton *icon = orvyIconButton(QStringLiteral("refresh"), QStringLiteral("Refresh"));
        auto *toggle = new OrvySwitch;
        column->addWidget(button);
        column->addWidget(icon);
        column->addWidget(toggle);
        window.show();
        QApplication::setActiveWindow(&window);
        QVERIFY(QTest::qWaitForWindowActive(&window));
        QSignalSpy pressed(button, &QPushButton::clicked);
        QSignalSpy iconPressed(icon, &QPushButton::clicked);

        button->setFocus(Qt::TabFocusReason);
        QTest::keyClick(button, Qt::Key(key));
        QCOMPARE(pressed.count(), 1);
        icon->setFocus(Qt::TabFocusReason);
        QTest::keyClick(icon, Qt::Key(key));
        QCOMPARE(iconPressed.count(), 1);
        toggle->setFocus(Qt::TabFocusReason);
        QTest::keyClick(toggle, Qt::Key(key));
        // The switch starts unchecked, so being checked now means that the key toggled it.
        QVERIFY(toggle->isChecked());

        // A disabled button takes no press.
        button->setEnabled(false);
        QTest::keyClick(button, Qt::Key(key));
        // The count is still the 1 from the first press; a press that got through would make it 2.
        QCOMPARE(pressed.count(), 1);
    }

    void escapeClosesTheDialog()
    {
        QWidget window;
        window.resize(800, 600);
        auto *opener = orvyButton(OrvyButtonRole::Outlined, QStringLiteral("Delete"), {}, &window);
        window.show();
        QApplication::setActiveWindow(&window);
        QVERIFY(QTest::qWaitForWindowActive(&window));
        opener->setFocus(Qt::TabFocusReason);
        // confirm() returns a task while the question is still open, so the dialog can be examined
        // and answered by key before the task is run to its end. The opener is passed in and must
        // have the focus again afterwards.
        auto answer
            = OrvyDialog::confirm(opener, QStringLiteral("确认删除"), QStringLiteral("Sure?"),
                                  QStringLiteral("取消"), QStringLiteral("删除"));
        auto *dialog = window.findChild<OrvyDialog *>();
        QVERIFY(dialog && dialog->isVisible());
        // The focus must already have moved into the card. Otherwise the Escape below would be
        // sent to the opener behind the dialog.
        QVERIFY(dialog->card()->isAncestorOf(QApplication::focusWidget()));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        const auto result = OrvyTest::runTask(std::move(answer));
        QVERIFY(result.succeeded());
        // The task has to succeed with the value false: Escape counts as the answer "no", not as a
        // failure or a missing result.
        QCOMPARE(*result.value, false);
        QCOMPARE(QApplication::focusWidget(), opener);
    }

    void ctrlDigitOpensEachPage_data()
    {
        QTest::addColumn<int>("digit");
        for (int digit = 1; digit <= 6; ++digit)
            QTest::addRow("Ctrl+%d", digit) << digit;
    }

    void ctrlDigitOpensEachPage()
    {
        QFETCH(int, digit);
        Shell shell;
        QVERIFY(shell.active);
        // Digits count from 1 and pages from 0, so Ctrl+4 belongs to entry 3 and must lead to page
        // index 3.
        ShellNavButton *entry = shell.page->sidebar()->navButtons()[digit - 1];
        const QString keys = QKeySequence(Qt::CTRL | Qt::Key(Qt::Key_0 + digit))
                                 .toString(QKeySequence::NativeText);
        // The tool tip shows the shortcut as the platform writes it, so the expected text is built
        // with NativeText and not spelled out here.
        QVERIFY2(entry->toolTip().contains(keys), qPrintable(entry->toolTip()));
        QVERIFY(entry->toolTip().startsWith(entry->text()));

        QTest::keyClick(shell.page, Qt::Key(Qt::Key_0 + digit), Qt::ControlModifier);
        QTRY_COMPARE(shell.controller.pageIndex(), digit - 1);
        QVERIFY(entry->selected());
        QCOMPARE(QApplication::focusWidget(), entry);
    }

    void shortcutsOutliveALanguageChange()
    {
        Shell shell;
        QVERIFY(shell.active);
        I18n::setLanguage(QStringLiteral("en"));
        // Setting the language does not by itself send this event here, so the test delivers it.
        // sendEvent returns only after the page has handled it, which is why the new texts can be
        // compared at once and the event can live on the stack.
        QEvent change(QEvent::LanguageChange);
        QCoreApplication::sendEvent(shell.page, &change);
        ShellNavButton *settings = shell.page->sidebar()->navButtons()[3];
        QCOMPARE(settings->text(), QStringLiteral("Settings"));
        QVERIFY(settings->toolTip().startsWith(QStringLiteral("Settings")));
        QTest::keyClick(shell.page, Qt::Key_4, Qt::ControlModifier);
        QTRY_COMPARE(shell.controller.pageIndex(), 3);
    }

    void arrowsWalkTheSidebar_data()
    {
        QTest::addColumn<int>("from");
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("to");
        // The sidebar has seven entries, 0 to 6. Down from 6 must give 0 and Up from 0 must give
        // 6, so an entry added to the sidebar changes these rows.
        QTest::newRow("down") << 0 << int(Qt::Key_Down) << 1;
        QTest::newRow("down wraps") << 6 << int(Qt::Key_Down) << 0;
        QTest::newRow("up wraps") << 0 << int(Qt::Key_Up) << 6;
        QTest::newRow("home") << 4 << int(Qt::Key_Home) << 0;
        QTest::newRow("end") << 1 << int(Qt::Key_End) << 6;
    }

    void arrowsWalkTheSidebar()
    {
        QFETCH(int, from);
        QFETCH(int, key);
        QFETCH(int, to);
        Shell shell;
        QVERIFY(shell.active);
        const auto &entries = shell.page->sidebar()->navButtons();
        entries[from]->setFocus(Qt::TabFocusReason);
        QTest::keyClick(entries[from], Qt::Key(key));
        QCOMPARE(QApplication::focusWidget(), entries[to]);
        // Arrows move the focus only; Enter or Space opens the page.
        QCOMPARE(shell.controller.pageIndex(), 1);
    }

    void focusRingIsDrawnInTheAccent_data()
    {
        QTest::addColumn<QString>("control");
        QTest::newRow("filled button") << "button";
        QTest::newRow("icon button") << "icon";
        QTest::newRow("switch") << "switch";
        QTest::newRow("segmented buttons") << "segmented";
        QTest::newRow("slider") << "slider";
        QTest::newRow("text field") << "field";
    }

    // Places a plain text button ahead of the control under test and tabs from one to the other,
    // so that the ring appears because of a real key press. Position and colour are then checked
    // on the rendered window.
    void focusRingIsDrawnInTheAccent()
    {
        QFETCH(QString, control);
        OrvyPalette::setAccent(QColor(0x7C6CFF));
        QWidget window;
        window.resize(480, 400);
        auto *column = new QVBoxLayout(&window);
        column->setContentsMargins(24, 24, 24, 24);
        column->setSpacing(16);
        auto *before = orvyButton(OrvyButtonRole::Text, QStringLiteral("Before"));
        column->addWidget(before);
        QWidget *target = nullptr;
        if (control == "button")
            target = orvyButton(OrvyButtonRole::Filled, QStringLiteral("Launch"));
        else if (control == "icon")
            target = orvyIconButton(QStringLiteral("refresh"), QStringLiteral("Refresh"));
        else if (control == "switch")
            target = new OrvySwitch;
        else if (control == "segmented")
            target = new OrvySegmentedButtons(
                { { QStringLiteral("A"), {} }, { QStringLiteral("B"), {} } });
        else if (control == "slider")
            target = new QSlider(Qt::Horizontal);
        else
            target = new QLineEdit;
        column->addWidget(target, 0, Qt::AlignLeft);
        column->addStretch(1);
        window.show();
        QApplication::setActiveWindow(&window);
        QVERIFY(QTest::qWaitForWindowActive(&window));

        before->setFocus(Qt::OtherFocusReason);
        QTest::keyClick(before, Qt::Key_Tab);
        // The control itself must hold the focus. For the segmented buttons that means the whole
        // group and not one of its segments.
        QCOMPARE(QApplication::focusWidget(), target);
        orvy::FocusRing *ring = orvy::FocusRingTracker::instance().ring();
        QVERIFY(ring && ring->isVisible());
        QCOMPARE(ring->target(), target);
        // The target's rectangle is mapped to window coordinates, the same ones that the ring's
        // geometry and the grabbed picture are read in below.
        const QRect around(target->mapTo(&window, QPoint(0, 0)), target->size());
        QVERIFY(ring->geometry().contains(around));

        // The ring's left edge, half way down, is drawn in the accent.
        const QImage shot = window.grab().toImage();
        // One pixel in from the ring's left side. Widget coordinates are logical while the picture
        // is in device pixels, hence the scaling below: at a ratio of 2, the point (21, 60) is
        // read at (42, 120).
        const QPoint edge(ring->geometry().left() + 1, ring->geometry().center().y());
        const QColor seen = shot.pixelColor(edge * shot.devicePixelRatio());
        // Each channel may be off by up to 39, which leaves room for blending at the edge. Red
        // 0x7C is 124, so 85 to 163 passes; blue 0xFF passes from 216 up.
        QVERIFY2(qAbs(seen.red() - 0x7C) < 40 && qAbs(seen.green() - 0x6C) < 40
                     && qAbs(seen.blue() - 0xFF) < 40,
                 qPrintable(seen.name()));

        // A click elsewhere means the pointer is driving: no ring.
        QTest::mouseClick(before, Qt::LeftButton);
        QVERIFY(!ring->isVisible());
        // The accent is process-wide, so it is put back for whatever runs next.
        OrvyPalette::setAccent(QColor::fromRgba(OrvyPalette::kDefaultAccent));
    }
};

QTEST_MAIN(TestKeyboard)
#include "test_keyboard.moc"
