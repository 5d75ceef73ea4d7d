/*
 * Checks maximise, restore and close by sending mouse events to a title bar laid out in a
 * frameless window. Each test installs the window's handler on a local channel, then hands that
 * channel to OrvyWindow before showing the window. State changes are polled, since the window
 * system may apply them after the click returns. The channel pointer is shared static state, so
 * each test ends by setting it to null.
 */
#include "core/i18n.h"
#include "frameless_window.h"
#include "host_api/method_channel.h"
#include "window_channel_handler.h"
#include "window_chrome/orvy_window.h"
#include "window_chrome/title_bar.h"
#include "window_chrome/window_button.h"

#include <QVBoxLayout>
#include <QtTest>

using namespace orvy;

// The interface's title bar in the host's real window, through the real
// channel: what a user's clicks do to the window.
class TestTitleBarInHost : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void maximiseThenRestore()
    {
        OrvyFramelessWindow window;
        window.resize(1000, 700);
        window.move(30, 20);
        auto *bar = new OrvyTitleBar(QStringLiteral("Brisvel ORVY"));
        // The layout belongs to the window and reparents the bar to it, so the bar needs no
        // delete.
        auto *column = new QVBoxLayout(&window);
        column->setContentsMargins(0, 0, 0, 0);
        column->addWidget(bar);
        column->addStretch(1);
        OrvyMethodChannel channel(QStringLiteral("orvy/window"));
        OrvyWindowChannel::install(channel, &window);
        OrvyWindow::setChannel(&channel);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        // Read only after exposure, because a window manager may adjust the requested 1000 by 700
        // at (30, 20).
        const QRect usersFrame = window.geometry();

        QTest::mouseClick(bar->maximizeButton(), Qt::LeftButton);
        QTRY_VERIFY(window.isMaximized());
        QTest::mouseClick(bar->maximizeButton(), Qt::LeftButton);
        QTRY_VERIFY(!window.isMaximized());
        QTRY_COMPARE(window.geometry(), usersFrame);

        QTest::mouseClick(bar->closeButton(), Qt::LeftButton);
        QTRY_VERIFY(!window.isVisible());
        // The channel is a local, so the pointer is cleared before it is destroyed.
        OrvyWindow::setChannel(nullptr);
    }

    // A double click on the bar maximises the window and a second one
    // restores the user's frame; the maximise button says which it will do.
    void doubleClickMaximisesAndRestores()
    {
        // The button names below are compared with English text.
        I18n::setLanguage(QStringLiteral("en"));
        OrvyFramelessWindow window;
        window.resize(1000, 700);
        window.move(30, 20);
        auto *bar = new OrvyTitleBar(QStringLiteral("Brisvel ORVY"));
        auto *column = new QVBoxLayout(&window);
        column->setContentsMargins(0, 0, 0, 0);
        column->addWidget(bar);
        column->addStretch(1);
        OrvyMethodChannel channel(QStringLiteral("orvy/window"));
        OrvyWindowChannel::install(channel, &window);
        OrvyWindow::setChannel(&channel);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        const QRect usersFrame = window.geometry();
        QCOMPARE(bar->maximizeButton()->accessibleName(), QStringLiteral("Maximise"));

        const QPoint empty(bar->width() / 2, bar->height() / 2);
        QTest::mouseDClick(bar, Qt::LeftButton, {}, empty);
        QTRY_VERIFY(window.isMaximized());
        QTRY_COMPARE(bar->maximizeButton()->accessibleName(), QStringLiteral("Restore"));
        // The middle is worked out again because the bar's width follows the window's: 500 across
        // at 1000 wide, further right once maximised.
        QTest::mouseDClick(bar, Qt::LeftButton, {}, QPoint(bar->width() / 2, bar->height() / 2));
        QTRY_VERIFY(!window.isMaximized());
        QTRY_COMPARE(window.geometry(), usersFrame);
        QCOMPARE(bar->maximizeButton()->accessibleName(), QStringLiteral("Maximise"));
        OrvyWindow::setChannel(nullptr);
        I18n::setLanguage(QStringLiteral("zh-CN"));
    }
};

QTEST_MAIN(TestTitleBarInHost)
#include "test_title_bar_in_host.moc"
