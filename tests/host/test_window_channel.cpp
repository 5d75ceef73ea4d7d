/*
 * Drives the frameless window through the same channel the interface uses, and checks its resize
 * borders directly. Each channel test builds a window, installs the handler on a fresh channel,
 * sends a method name and compares both the reply and what happened to the window. The border
 * tests come in two layers: first the pure calculation from position and size to edges, then the
 * cursor that a mouse move over those edges produces. Window-state changes are polled, because the
 * window system may apply them after the reply has been given.
 */
#include "frameless_window.h"
#include "host_api/method_channel.h"
#include "window_channel_handler.h"

#include <QMouseEvent>
#include <QtTest>

#include <qcoro/qcorotask.h>

using namespace orvy;

using Kind = OrvyMethodReply::Kind;

// The host's answers on channel "orvy/window", driven through the real channel.
class TestWindowChannel : public QObject
{
    Q_OBJECT

    static OrvyMethodReply call(OrvyMethodChannel &channel, const QString &method)
    {
        // Runs the event loop until the reply is there, which lets the tests read as plain
        // sequential code.
        return QCoro::waitFor(channel.invokeMethod(method));
    }

private Q_SLOTS:
    void methodTable_data()
    {
        QTest::addColumn<QString>("method");
        QTest::addColumn<int>("kind");
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<bool>("staysVisible");
        QTest::newRow("isMaximized")
            << "isMaximized" << int(Kind::Success) << QVariant(false) << true;
        // With no mouse button held there is nothing to drag, yet the call still succeeds with an
        // empty value, and the window must stay where it was.
        QTest::newRow("beginDrag without a button")
            << "beginDrag" << int(Kind::Success) << QVariant() << true;
        QTest::newRow("close") << "close" << int(Kind::Success) << QVariant() << false;
        // Method names match by exact case: "minimize" is known, "Minimize" is not. The rows below
        // hold the same line for near misses and for an empty name.
        QTest::newRow("capital Minimize")
            << "Minimize" << int(Kind::NotImplemented) << QVariant() << true;
        QTest::newRow("CLOSE") << "CLOSE" << int(Kind::NotImplemented) << QVariant() << true;
        QTest::newRow("drag") << "drag" << int(Kind::NotImplemented) << QVariant() << true;
        QTest::newRow("empty") << "" << int(Kind::NotImplemented) << QVariant() << true;
    }
    void methodTable()
    {
        QFETCH(QString, method);
        QFETCH(int, kind);
        QFETCH(QVariant, value);
        QFETCH(bool, staysVisible);

        OrvyFramelessWindow window;
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        // Taken after exposure, when the window has its real place, so that a later difference can
        // only come from the call.
        const QRect before = window.geometry();
        OrvyMethodChannel channel(QStringLiteral("orvy/window"));
        OrvyWindowChannel::install(channel, &window);

        const OrvyMethodReply reply = call(channel, method);
        QCOMPARE(int(reply.kind), kind);
        QCOMPARE(reply.value, value);
        QCOMPARE(window.isVisible(), staysVisible);
        // A call that leaves the window open must also leave its frame and state alone; after
        // "close" there is nothing more to compare.
        if (staysVisible) {
            QCOMPARE(window.geometry(), before);
            QVERIFY(!window.isMaximized() && !window.isMinimized());
        }
    }

    void minimizeMinimises()
    {
        OrvyFramelessWindow window;
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        OrvyMethodChannel channel(QStringLiteral("orvy/window"));
        OrvyWindowChannel::install(channel, &window);
        QCOMPARE(int(call(channel, "minimize").kind), int(Kind::Success));
        // The reply says that the request was accepted; the state itself may follow later, hence
        // the polling.
        QTRY_VERIFY(window.isMinimized());
    }

    void toggleMaximizeTwiceRestoresTheUsersFrame()
    {
        OrvyFramelessWindow window;
        // A size and position of its own make the final comparison meaningful: a restore to some
        // default frame would not match the one recorded below.
        window.resize(1000, 700);
        window.move(40, 30);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        const QRect usersFrame = window.geometry();
        OrvyMethodChannel channel(QStringLiteral("orvy/window"));
        OrvyWindowChannel::install(channel, &window);

        QCOMPARE(int(call(channel, "toggleMaximize").kind), int(Kind::Success));
        // The second toggle must wait for this. Sent before the window counts as maximized, it
        // could maximize again instead of restoring.
        QTRY_VERIFY(window.isMaximized());
        QCOMPARE(call(channel, "isMaximized").value, QVariant(true));

        QCOMPARE(int(call(channel, "toggleMaximize").kind), int(Kind::Success));
        QTRY_VERIFY(!window.isMaximized());
        QCOMPARE(call(channel, "isMaximized").value, QVariant(false));
        QTRY_COMPARE(window.geometry(), usersFrame);
    }

    void callsAfterTheWindowIsGoneAreNotImplemented()
    {
        auto *window = new OrvyFramelessWindow;
        OrvyMethodChannel channel(QStringLiteral("orvy/window"));
        OrvyWindowChannel::install(channel, window);
        // The channel outlives the window here. The handler has to notice that its window is gone;
        // a kept raw pointer would be used after deletion by the calls below.
        delete window;
        for (const char *method :
             { "minimize", "toggleMaximize", "close", "isMaximized", "beginDrag" })
            QCOMPARE(int(call(channel, method).kind), int(Kind::NotImplemented));
    }

    void resizeEdges_data()
    {
        QTest::addColumn<QPoint>("pos");
        QTest::addColumn<int>("edges");
        QTest::newRow("inside") << QPoint(500, 300) << 0;
        QTest::newRow("left") << QPoint(0, 300) << int(Qt::LeftEdge);
        QTest::newRow("right") << QPoint(999, 300) << int(Qt::RightEdge);
        // The margin is six pixels deep: row 5 is still the top edge, and row 6, in the next case,
        // is already inside. At the far side the last pixels are 999 and 699, since the size is
        // 1000 by 700.
        QTest::newRow("top") << QPoint(500, 5) << int(Qt::TopEdge);
        QTest::newRow("just inside top margin") << QPoint(500, 6) << 0;
        QTest::newRow("bottom") << QPoint(500, 699) << int(Qt::BottomEdge);
        QTest::newRow("top-left corner") << QPoint(2, 2) << int(Qt::TopEdge | Qt::LeftEdge);
        QTest::newRow("bottom-right corner")
            << QPoint(997, 697) << int(Qt::BottomEdge | Qt::RightEdge);
    }
    void resizeEdges()
    {
        QFETCH(QPoint, pos);
        QFETCH(int, edges);
        // Needs no window, because the edges follow from the position and the size alone.
        QCOMPARE(int(OrvyFramelessWindow::edgesAt(pos, QSize(1000, 700))), edges);
    }

    void edgesShowTheResizeCursor_data()
    {
        QTest::addColumn<QPoint>("pos");
        QTest::addColumn<int>("shape"); // -1: no override cursor
        QTest::newRow("left edge") << QPoint(1, 300) << int(Qt::SizeHorCursor);
        QTest::newRow("bottom edge") << QPoint(500, 698) << int(Qt::SizeVerCursor);
        QTest::newRow("top-left corner") << QPoint(1, 1) << int(Qt::SizeFDiagCursor);
        QTest::newRow("top-right corner") << QPoint(998, 1) << int(Qt::SizeBDiagCursor);
        QTest::newRow("inside") << QPoint(500, 300) << -1;
    }
    void edgesShowTheResizeCursor()
    {
        QFETCH(QPoint, pos);
        QFETCH(int, shape);
        OrvyFramelessWindow window;
        window.resize(1000, 700);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QWindow *handle = window.windowHandle();
        // The event goes straight to the QWindow, so no real pointer is needed and the result
        // doesn't depend on where the pointer happens to be. The global position is derived from
        // the local one to keep the two consistent.
        auto move = [handle](QPoint at) {
            QMouseEvent event(QEvent::MouseMove, at, handle->mapToGlobal(at), Qt::NoButton,
                              Qt::NoButton, Qt::NoModifier);
            QCoreApplication::sendEvent(handle, &event);
        };
        // The top-left and bottom-right corners lie on one diagonal and top-right on the other, so
        // the two corner rows expect different diagonal shapes.
        move(pos);
        if (shape < 0)
            QVERIFY(!QGuiApplication::overrideCursor());
        else
            QCOMPARE(int(QGuiApplication::overrideCursor()->shape()), shape);
        // Back inside, the ordinary cursor returns.
        move(QPoint(500, 300));
        // The override cursor applies to the whole application. One left behind would cover every
        // other widget's cursor and also break the "inside" row of a later run.
        QVERIFY(!QGuiApplication::overrideCursor());
    }

    void windowIsFramelessWithAMinimumSize()
    {
        OrvyFramelessWindow window;
        QVERIFY(window.windowFlags() & Qt::FramelessWindowHint);
        // A frameless window has no border from the window manager to keep it usable, so it must
        // bring a positive minimum itself and open no smaller than that.
        QVERIFY(window.minimumWidth() > 0 && window.minimumHeight() > 0);
        QVERIFY(window.width() >= window.minimumWidth());
    }
};

QTEST_MAIN(TestWindowChannel)
#include "test_window_channel.moc"
