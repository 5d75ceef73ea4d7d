/*
 * Drives the title bar and the window operations against a handler that stands in for the host and
 * records what it is asked. Before each test run, init() installs a new channel; the handler adds
 * every method name to m_calls and answers with m_reply, and cleanup() takes the channel away
 * again. The tests send Qt events to real widgets, or call OrvyWindow directly, and compare the
 * whole of m_calls, so an extra call fails them as surely as a missing one. Theme, language and
 * channel are global state, which is why init() and cleanup() reset them between runs.
 */
#include "accessibility/install_accessibility.h"
#include "core/i18n.h"
#include "core/palette.h"
#include "host_api/method_channel.h"
#include "window_chrome/orvy_window.h"
#include "window_chrome/title_bar.h"
#include "window_chrome/window_button.h"

#include <QAccessible>
#include <QtTest>

using namespace orvy;

// The title bar drives the host only through channel "orvy/window": every
// button sends its one method name, a drag sends "beginDrag" once, and
// nothing on the bar fails when the host is missing or refuses.
class TestTitleBar : public QObject
{
    Q_OBJECT

    QStringList m_calls;
    // Null between runs. The test object is its parent, but cleanup() deletes it after each run
    // and does not wait for the parent to go.
    OrvyMethodChannel *m_channel = nullptr;
    // Read by the handler at the moment a call arrives, so a test can change it after init() has
    // installed the channel.
    OrvyMethodReply m_reply = OrvyMethodReply::success();

    // 0 minimise, 1 maximise, 2 close: the order the bar shows them in.
    static OrvyWindowButton *windowButton(const OrvyTitleBar &bar, int which)
    {
        // The index is not checked: which must be 0, 1 or 2.
        return QList<OrvyWindowButton *> { bar.minimizeButton(), bar.maximizeButton(),
                                           bar.closeButton() }[which];
    }

    void recordingChannel()
    {
        m_channel = new OrvyMethodChannel(QStringLiteral("orvy/window"), this);
        m_channel->setMethodCallHandler(
            [this](const QString &method, const QVariant &, OrvyMethodChannel::Respond respond) {
                // Recorded before the answer goes out, so a call that gets an error reply still
                // shows in m_calls.
                m_calls << method;
                respond(m_reply);
            });
        OrvyWindow::setChannel(m_channel);
    }

private Q_SLOTS:
    void initTestCase() { installAccessibility(); }

    // Qt Test runs this before every data row as well as every plain test, so rows cannot see one
    // another's calls. The language is not set here; cleanup() puts it back to Chinese for the
    // next run.
    void init()
    {
        m_calls.clear();
        m_reply = OrvyMethodReply::success();
        OrvyColors::setDark(true);
        recordingChannel();
    }
    void cleanup()
    {
        I18n::setLanguage(QStringLiteral("zh-CN"));
        // Detach before deleting, so that OrvyWindow is not left holding a pointer to a dead
        // channel.
        OrvyWindow::setChannel(nullptr);
        delete m_channel;
        m_channel = nullptr;
    }

    void layoutAndTooltips()
    {
        OrvyTitleBar bar(QStringLiteral("Brisvel ORVY"));
        bar.resize(800, 38);
        bar.show();
        QVERIFY(QTest::qWaitForWindowExposed(&bar));
        QCOMPARE(bar.height(), 38);
        QCOMPARE(bar.title(), QStringLiteral("Brisvel ORVY"));
        const QList<OrvyWindowButton *> buttons { bar.minimizeButton(), bar.maximizeButton(),
                                                  bar.closeButton() };
        const QStringList tips { "最小化", "最大化", "关闭" };
        for (int i = 0; i < 3; ++i) {
            QCOMPARE(buttons[i]->size(), QSize(40, 38));
            QCOMPARE(buttons[i]->toolTip(), tips[i]);
            QCOMPARE(buttons[i]->accessibleName(), tips[i]);
            QCOMPARE(buttons[i]->danger(), i == 2);
        }
        // Left to right, flush with the right inset of 8.
        QVERIFY(buttons[0]->x() < buttons[1]->x() && buttons[1]->x() < buttons[2]->x());
        // QRect::right() is x + width - 1, hence the extra 1: on a bar 800 wide the last pixel
        // column of the close button is 791, and with its width of 40 the button starts at 752.
        QCOMPARE(buttons[2]->geometry().right(), bar.width() - 8 - 1);
    }

    // On the accessibility bus a title-bar role reads as a text node; the
    // bar is a plain, unnamed panel (the window's frame carries the title)
    // holding three push buttons named in the interface language.
    void readsAsAPanelOfNamedButtons_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QStringList>("names");
        QTest::newRow("Chinese") << "zh-CN" << QStringList { "最小化", "最大化", "关闭" };
        QTest::newRow("English") << "en" << QStringList { "Minimise", "Maximise", "Close" };
    }
    void readsAsAPanelOfNamedButtons()
    {
        QFETCH(QString, language);
        QFETCH(QStringList, names);
        QWidget window;
        // The bar is a child here, not a top-level widget as in the other tests, so the role read
        // below is that of a bar inside a window. The window owns it.
        auto *bar = new OrvyTitleBar(QStringLiteral("Brisvel ORVY"), &window);
        window.resize(800, 38);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        // Switched after the bar exists, so the English row passes only if the finished buttons
        // take new names.
        I18n::setLanguage(language);

        QAccessibleInterface *node = QAccessible::queryAccessibleInterface(bar);
        QCOMPARE(node->role(), QAccessible::Grouping);
        QVERIFY(!node->textInterface());
        QCOMPARE(node->text(QAccessible::Name), QString());
        QStringList read;
        for (int i = 0; i < node->childCount(); ++i) {
            QAccessibleInterface *child = node->child(i);
            QCOMPARE(child->role(), QAccessible::Button);
            read << child->text(QAccessible::Name);
        }
        // Comparing whole lists also fixes the number and order of the children: a fourth child or
        // a swapped pair fails.
        QCOMPARE(read, names);
    }

    void buttonsSendTheirMethod_data()
    {
        QTest::addColumn<int>("which");
        QTest::addColumn<QString>("method");
        QTest::newRow("minimise") << 0 << "minimize";
        QTest::newRow("maximise") << 1 << "toggleMaximize";
        QTest::newRow("close") << 2 << "close";
    }
    void buttonsSendTheirMethod()
    {
        QFETCH(int, which);
        QFETCH(QString, method);
        OrvyTitleBar bar(QStringLiteral("Brisvel ORVY"));
        bar.resize(800, 38);
        bar.show();
        QVERIFY(QTest::qWaitForWindowExposed(&bar));
        OrvyWindowButton *button = windowButton(bar, which);
        QTest::mouseClick(button, Qt::LeftButton);
        // Polls, because the call may reach the handler only after the click has returned.
        QTRY_COMPARE(m_calls, QStringList { method });
    }

    void dragStartsOnceAndAPlainClickDoesNothing()
    {
        OrvyTitleBar bar(QStringLiteral("Brisvel ORVY"));
        bar.resize(800, 38);
        bar.show();
        QVERIFY(QTest::qWaitForWindowExposed(&bar));

        // No call is checked here. If this click sent one, it would stand before "beginDrag" in
        // m_calls and fail the list comparison below.
        QTest::mouseClick(&bar, Qt::LeftButton, {}, QPoint(300, 19));

        QTest::mousePress(&bar, Qt::LeftButton, {}, QPoint(300, 19));
        // Two moves within one press: the first ends 10 across and 1 down from the press, the
        // second 40 across and 3 down. The second must not start the drag again.
        QTest::mouseMove(&bar, QPoint(310, 20));
        QTest::mouseMove(&bar, QPoint(340, 22));
        QTest::mouseRelease(&bar, Qt::LeftButton, {}, QPoint(340, 22));
        QTRY_COMPARE(m_calls, QStringList { "beginDrag" });
        // Nothing else arrives after the drag's one call.
        const QStringList after = m_calls;
        // Gives a late second call, if one is queued, the chance to arrive before the list is
        // compared again.
        QCoreApplication::processEvents();
        QCOMPARE(m_calls, after);
    }

    // A double click on the bar maximises (and restores), as on the system's
    // own title bars; the press that begins it starts no drag.
    void doubleClickTogglesMaximize()
    {
        OrvyTitleBar bar(QStringLiteral("Brisvel ORVY"));
        bar.resize(800, 38);
        bar.show();
        QVERIFY(QTest::qWaitForWindowExposed(&bar));
        QTest::mouseDClick(&bar, Qt::LeftButton, {}, QPoint(300, 19));
        QTRY_COMPARE(m_calls, QStringList { "toggleMaximize" });
        // With the right button there is no result to wait for, so pending events are run once and
        // the list must still hold only the earlier call.
        QTest::mouseDClick(&bar, Qt::RightButton, {}, QPoint(300, 19));
        QCoreApplication::processEvents();
        QCOMPARE(m_calls, QStringList { "toggleMaximize" });
    }

    // The buttons' tooltips and the names a screen reader says are the
    // interface's language, and follow it when it changes.
    void namesFollowTheLanguage()
    {
        // The bar is never shown in this test, so the names have to change without any help from
        // show or paint events.
        OrvyTitleBar bar(QStringLiteral("Brisvel ORVY"));
        // Each button's name and tooltip, one after the other.
        const auto names = [&bar] {
            QStringList out;
            for (int i = 0; i < 3; ++i)
                out << windowButton(bar, i)->accessibleName() << windowButton(bar, i)->toolTip();
            return out;
        };
        const QStringList chinese { "最小化", "最小化", "最大化", "最大化", "关闭", "关闭" };
        QCOMPARE(names(), chinese);
        // The names are compared straight after this call with no waiting, so the buttons must be
        // updated before setLanguage() returns.
        I18n::setLanguage(QStringLiteral("en"));
        QCOMPARE(
            names(),
            (QStringList { "Minimise", "Minimise", "Maximise", "Maximise", "Close", "Close" }));
        I18n::setLanguage(QStringLiteral("zh-CN"));
        QCOMPARE(names(), chinese);
    }

    void failuresAreSwallowed_data()
    {
        QTest::addColumn<int>("kind");
        // The kind travels as an int, a type QFETCH handles without registration, and is cast back
        // in the test.
        QTest::newRow("not implemented") << int(OrvyMethodReply::Kind::NotImplemented);
        QTest::newRow("error") << int(OrvyMethodReply::Kind::Error);
    }
    void failuresAreSwallowed()
    {
        QFETCH(int, kind);
        m_reply.kind = OrvyMethodReply::Kind(kind);
        // Returns only when the operation has finished, so the calls can be compared at once
        // without polling.
        QCoro::waitFor(OrvyWindow::close());
        QCOMPARE(m_calls, QStringList { "close" });

        // No host at all: the operations return and do nothing.
        OrvyWindow::setChannel(nullptr);
        QCoro::waitFor(OrvyWindow::minimize());
        QCoro::waitFor(OrvyWindow::beginDrag());
        // The recorder is still alive but detached, so the list keeps just the "close" from
        // before.
        QCOMPARE(m_calls, QStringList { "close" });
    }

    void hoverColours_data()
    {
        QTest::addColumn<bool>("dark");
        QTest::addColumn<int>("which");
        QTest::newRow("dark minimise") << true << 0;
        QTest::newRow("dark close") << true << 2;
        QTest::newRow("light maximise") << false << 1;
        QTest::newRow("light close") << false << 2;
    }
    void hoverColours()
    {
        QFETCH(bool, dark);
        QFETCH(int, which);
        OrvyColors::setDark(dark);
        OrvyTitleBar bar(QStringLiteral("Brisvel ORVY"));
        bar.resize(800, 38);
        bar.show();
        QVERIFY(QTest::qWaitForWindowExposed(&bar));
        OrvyWindowButton *button = windowButton(bar, which);
        QCOMPARE(button->symbolColour(), OrvyColors::faint());
        QCOMPARE(button->backgroundColour().alpha(), 0);

        // A hand-made enter event avoids moving the real pointer. sendEvent() delivers it before
        // returning, so hovered() can be checked at once while the colours need QTRY_COMPARE.
        QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), button->mapToGlobal(QPointF(5, 5)));
        QCoreApplication::sendEvent(button, &enter);
        QVERIFY(button->hovered());
        QColor expectedBackground
            = button->danger() ? OrvyColors::danger() : OrvyColors::surfaceHover();
        // Close gets a tint, not the full danger colour: alpha 41 of 255 is about 16 percent.
        if (button->danger())
            expectedBackground.setAlpha(41);
        const QColor expectedSymbol = button->danger() ? OrvyColors::danger() : OrvyColors::ink();
        // The change animates; it settles on the hover colours.
        QTRY_COMPARE(button->symbolColour(), expectedSymbol);
        QTRY_COMPARE(button->backgroundColour(), expectedBackground);

        QEvent leave(QEvent::Leave);
        QCoreApplication::sendEvent(button, &leave);
        QVERIFY(!button->hovered());
        QTRY_COMPARE(button->symbolColour(), OrvyColors::faint());
        QTRY_COMPARE(button->backgroundColour().alpha(), 0);
    }
};

// The class with Q_OBJECT lives in this .cpp, so its moc output has to be included below, after
// the class definition.
QTEST_MAIN(TestTitleBar)
#include "test_title_bar.moc"
