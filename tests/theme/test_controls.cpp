// The controls Qt Widgets lacks, driven as a user would: clicks, keys, wheel
// turns, and pictures fetched from real files.
#include "core/palette.h"
#include "theme/component_themes.h"
#include "widgets/controls.h"

#include <qcoro/qcorosignal.h>

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QVBoxLayout>
#include <QtTest>

using namespace orvy;

namespace {

// Opens when told to; a refresh handler waits for it.
class Gate : public QObject
{
    Q_OBJECT
Q_SIGNALS:
    // Emitted by the test itself, to decide the moment at which a waiting refresh may end.
    void opened();
};

// Counts the requests made through it and the replies let go again. A local
// file's reply is finished as soon as it is made and is read and let go at
// once; its own finished() signal, and the manager's, are only queued then and
// go unsent when the reply is deleted first, so they cannot count fetches.
class CountingNetwork : public QNetworkAccessManager
{
public:
    // Raised once per reply created, so a repeated fetch of the same file is counted again.
    int requests = 0;
    // Raised when a reply object is destroyed, which tells a test that the image has finished with
    // the reply.
    int released = 0;

protected:
    // QNetworkAccessManager sends its requests through this virtual function, so counting here
    // catches them whichever public call was used.
    QNetworkReply *createRequest(Operation operation, const QNetworkRequest &request,
                                 QIODevice *body) override
    {
        QNetworkReply *reply = QNetworkAccessManager::createRequest(operation, request, body);
        ++requests;
        // The manager is the context of the connection, so Qt drops it together with the manager
        // and the lambda cannot touch a counter that is gone.
        connect(reply, &QObject::destroyed, this, [this] { ++released; });
        return reply;
    }
};

// Builds a wheel event at the middle of the target. Qt counts 120 units for one notch, and a
// positive vertical angle means turning up, so two notches carry 240. The pixel delta stays empty,
// as with an ordinary mouse wheel.
QWheelEvent wheelUp(QWidget *target, int notches = 1)
{
    const QPointF at(target->width() / 2.0, target->height() / 2.0);
    return QWheelEvent(at, target->mapToGlobal(at), QPoint(), QPoint(0, 120 * notches),
                       Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
}

} // namespace

// The tests share only the global colour tokens. Those about time, such as animations, notices and
// loads, wait with QTRY checks, while those about direct effects compare straight after the event.
class TestControls : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Some tests switch to the light theme, so each test and each data row starts from dark again.
    void init() { OrvyColors::setDark(true); }

    // The checked state changes with the click, while the thumb slides to its new place, so the
    // state is checked at once and the thumb's position is waited for.
    void switchTogglesByClick()
    {
        OrvySwitch sw;
        QSignalSpy toggled(&sw, &QAbstractButton::toggled);
        sw.show();
        QVERIFY(QTest::qWaitForWindowExposed(&sw));
        QVERIFY(!sw.isChecked());
        QTest::mouseClick(&sw, Qt::LeftButton, {}, sw.rect().center());
        QVERIFY(sw.isChecked());
        QTRY_COMPARE(sw.thumbPosition(), 1.0);
        // A click near the corner has to work too: the whole widget reacts, not just the thumb or
        // the middle.
        QTest::mouseClick(&sw, Qt::LeftButton, {}, QPoint(2, 2));
        QVERIFY(!sw.isChecked());
        QCOMPARE(toggled.count(), 2);
        QTRY_COMPARE(sw.thumbPosition(), 0.0);
    }

    // Space, Return and Enter flip the state, whereas Left and Right name a side: Right means on
    // and Left means off, so pressing towards the side it is already on changes nothing.
    void switchTogglesByKeyboard_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<bool>("startOn");
        QTest::addColumn<bool>("endOn");
        QTest::newRow("space turns on") << int(Qt::Key_Space) << false << true;
        QTest::newRow("space turns off") << int(Qt::Key_Space) << true << false;
        QTest::newRow("return") << int(Qt::Key_Return) << false << true;
        QTest::newRow("enter") << int(Qt::Key_Enter) << true << false;
        QTest::newRow("right turns on") << int(Qt::Key_Right) << false << true;
        QTest::newRow("right keeps on") << int(Qt::Key_Right) << true << true;
        QTest::newRow("left turns off") << int(Qt::Key_Left) << true << false;
        QTest::newRow("left keeps off") << int(Qt::Key_Left) << false << false;
    }

    // Each row gives the state before and after one key press, and the test derives from the pair
    // whether a click should have been reported.
    void switchTogglesByKeyboard()
    {
        QFETCH(int, key);
        QFETCH(bool, startOn);
        QFETCH(bool, endOn);
        OrvySwitch sw;
        sw.setChecked(startOn);
        // Set before the switch is shown, the thumb stands at its end position straight away and
        // does not slide there.
        QCOMPARE(sw.thumbPosition(), startOn ? 1.0 : 0.0);
        sw.show();
        QVERIFY(QTest::qWaitForWindowExposed(&sw));
        sw.setFocus();
        QSignalSpy clicked(&sw, &QAbstractButton::clicked);
        QTest::keyClick(&sw, Qt::Key(key));
        QCOMPARE(sw.isChecked(), endOn);
        // A key that changes the state reports clicked just as the mouse does, so code listening
        // for the user's choice hears both. A key that changes nothing reports nothing.
        QCOMPARE(clicked.count(), startOn == endOn ? 0 : 1);
    }

    // Tries both the mouse and the keyboard, since the two reach the switch by different event
    // handlers.
    void disabledSwitchIgnoresInput()
    {
        OrvySwitch sw;
        sw.setEnabled(false);
        sw.show();
        QVERIFY(QTest::qWaitForWindowExposed(&sw));
        QTest::mouseClick(&sw, Qt::LeftButton, {}, sw.rect().center());
        QTest::keyClick(&sw, Qt::Key_Space);
        QVERIFY(!sw.isChecked());
    }

    void switchPaintsTheThemeTrack_data()
    {
        QTest::addColumn<bool>("dark");
        QTest::addColumn<bool>("on");
        QTest::newRow("dark, on") << true << true;
        QTest::newRow("dark, off") << true << false;
        QTest::newRow("light, on") << false << true;
        QTest::newRow("light, off") << false << false;
    }

    // The switch is grabbed without being shown, at its own size hint, because the sample points
    // are fixed pixels and depend on that size.
    void switchPaintsTheThemeTrack()
    {
        QFETCH(bool, dark);
        QFETCH(bool, on);
        OrvyColors::setDark(dark);
        OrvySwitch sw;
        sw.setChecked(on);
        sw.resize(sw.sizeHint());
        // Read after the brightness is set, so the expected colours belong to the theme under
        // test.
        const OrvySwitchTheme theme = OrvySwitchTheme::from(OrvyTokens::current());
        const QImage image = sw.grab().toImage();
        // Away from the thumb, inside the 2-wide outline: the track.
        const QPoint track = on ? QPoint(9, 16) : QPoint(40, 16);
        // The thumb lies at the right when on and at the left when off, so the track is sampled on
        // the opposite side: x = 9 for on and x = 40 for off.
        QCOMPARE(image.pixelColor(track), on ? theme.trackOn : theme.trackOff);
        // The thumb's centre.
        QCOMPARE(image.pixelColor(on ? QPoint(36, 16) : QPoint(16, 16)),
                 on ? theme.thumbOn : theme.thumbOff);
    }

    // The points are near the top of each segment, away from the label. The selected one carries
    // the soft accent; the other has no fill, so its pixel is fully transparent.
    void segmentedButtonsPaintSelection()
    {
        OrvySegmentedButtons seg({ { QStringLiteral("A"), {} }, { QStringLiteral("B"), {} } }, 1);
        seg.resize(200, 36);
        const QImage image = seg.grab().toImage();
        // The rectangle comes from the widget, so the test does not repeat how the width is
        // divided.
        const QRect selected = seg.segmentRect(1);
        QCOMPARE(image.pixelColor(selected.left() + 4, 4), OrvyTokens::current().accentSoft);
        QCOMPARE(image.pixelColor(seg.segmentRect(0).left() + 20, 4).alpha(), 0);
    }

    // Separates the user's choice from a value set by code: a click on another segment emits
    // selectionChanged once with the new index, while setSelected() moves the selection silently.
    void segmentedSelectsByClick()
    {
        OrvySegmentedButtons seg(
            { { QStringLiteral("Dark"), QStringLiteral("dark_mode") },
              { QStringLiteral("Light"), QStringLiteral("light_mode") },
              { QStringLiteral("System"), QStringLiteral("brightness_auto") } },
            0);
        // At its own size hint the control has room for all three labels, and its height must be
        // 36.
        seg.resize(seg.sizeHint());
        seg.show();
        QVERIFY(QTest::qWaitForWindowExposed(&seg));
        QCOMPARE(seg.height(), 36);
        QSignalSpy changed(&seg, &OrvySegmentedButtons::selectionChanged);
        QTest::mouseClick(&seg, Qt::LeftButton, {}, seg.segmentRect(2).center());
        QCOMPARE(seg.selected(), 2);
        QCOMPARE(changed.count(), 1);
        QCOMPARE(changed.at(0).at(0).toInt(), 2);
        // Clicking the selected segment again changes nothing.
        QTest::mouseClick(&seg, Qt::LeftButton, {}, seg.segmentRect(2).center());
        QCOMPARE(changed.count(), 1);
        // Showing a stored value does not count as the user's choice.
        seg.setSelected(1);
        QCOMPARE(seg.selected(), 1);
        QCOMPARE(changed.count(), 1);
        // Segments are equal and cover the whole width.
        QCOMPARE(seg.segmentRect(0).width(), seg.segmentRect(1).width());
        // The last segment has to end on the last pixel, at width - 1, so no strip at the edge is
        // left that belongs to no segment.
        QCOMPARE(seg.segmentRect(2).right(), seg.width() - 1);
    }

    // The rows at either end show that the arrow keys stop there and do not wrap round to the
    // other side.
    void segmentedSelectsByKeyboard_data()
    {
        QTest::addColumn<int>("start");
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("end");
        QTest::newRow("right") << 0 << int(Qt::Key_Right) << 1;
        QTest::newRow("right at end") << 2 << int(Qt::Key_Right) << 2;
        QTest::newRow("left") << 2 << int(Qt::Key_Left) << 1;
        QTest::newRow("left at start") << 0 << int(Qt::Key_Left) << 0;
        QTest::newRow("home") << 2 << int(Qt::Key_Home) << 0;
        QTest::newRow("end") << 0 << int(Qt::Key_End) << 2;
    }

    // One key press may emit at most one change, and none when the selection stays where it was.
    void segmentedSelectsByKeyboard()
    {
        QFETCH(int, start);
        QFETCH(int, key);
        QFETCH(int, end);
        OrvySegmentedButtons seg({ { QStringLiteral("A"), {} },
                                   { QStringLiteral("B"), {} },
                                   { QStringLiteral("C"), {} } },
                                 start);
        seg.show();
        QVERIFY(QTest::qWaitForWindowExposed(&seg));
        seg.setFocus();
        QSignalSpy changed(&seg, &OrvySegmentedButtons::selectionChanged);
        QTest::keyClick(&seg, Qt::Key(key));
        QCOMPARE(seg.selected(), end);
        QCOMPARE(changed.count(), start == end ? 0 : 1);
    }

    // Notices are held by QPointer because they delete themselves: the pointer turns null when
    // that happens, where a plain pointer would dangle.
    void toastAppearsReplacesAndHides()
    {
        QWidget page;
        page.resize(640, 480);
        page.show();
        QVERIFY(QTest::qWaitForWindowExposed(&page));

        // The time is in milliseconds. A minute is far longer than the test runs, so when this
        // notice disappears it is because of its successor and not its own timer.
        QPointer<OrvyToast> first = OrvyToast::showText(&page, QStringLiteral("Saved"), 60000);
        QVERIFY(first && first->isVisible());
        QCOMPARE(OrvyToast::current(&page), first.data());
        // Floating at the bottom, centred, clear of the edge.
        QCOMPARE(first->geometry().bottom(), 480 - 24 - 1);
        QCOMPARE(first->geometry().center().x(), page.rect().center().x());

        // A new notice removes the one on screen at once.
        QPointer<OrvyToast> second = OrvyToast::showText(&page, QStringLiteral("Signed in"), 30);
        // Either outcome is accepted, deleted or just hidden, because deletion may wait for the
        // event loop while the user must stop seeing the notice immediately.
        QVERIFY(first.isNull() || !first->isVisible());
        QCOMPARE(OrvyToast::current(&page), second.data());
        QCOMPARE(second->text(), QStringLiteral("Signed in"));
        // It hides by itself.
        QTRY_VERIFY(second.isNull());
        // After the notice has hidden itself the page must not go on naming it as current.
        QCOMPARE(OrvyToast::current(&page), nullptr);
    }

    void toastPaintsTheNoticeChip()
    {
        QWidget page;
        page.resize(400, 300);
        page.show();
        QVERIFY(QTest::qWaitForWindowExposed(&page));
        // Each pass makes a new notice on the same page, so the second one also replaces the
        // first, and its colour belongs to the brightness just set.
        for (const bool dark : { true, false }) {
            OrvyColors::setDark(dark);
            OrvyToast *toast = OrvyToast::showText(&page, QStringLiteral("x"), 60000);
            const QImage image = toast->grab().toImage();
            // Two pixels below the top edge, halfway across: past the rounded corners and above
            // the text.
            QCOMPARE(image.pixelColor(image.width() / 2, 2),
                     QColor::fromRgb(dark ? 0x1D2739 : 0x0E1522));
        }
    }

    // Checks the arithmetic for five items of 100 by 30, with 12 between items and 8 between
    // lines, first by asking for heights and then by placing the items.
    void wrapLayoutWrapsAndFollowsWidth()
    {
        QWidget host;
        auto *layout = new OrvyWrapLayout(&host, 12, 8);
        QList<QWidget *> items;
        for (int i = 0; i < 5; ++i) {
            auto *item = new QWidget;
            item->setFixedSize(100, 30);
            layout->addWidget(item);
            items << item;
        }
        // 100 + 12 + 100 + 12 + 100 = 324 fits 330: three on the first line.
        QCOMPARE(layout->heightForWidth(330), 30 + 8 + 30);
        // All five need 5 × 100 + 4 × 12 = 548, so at 1000 they share one line.
        QCOMPARE(layout->heightForWidth(1000), 30);
        // At 50 not even one item fits. Each still gets a line of its own, which gives 150 + 32 =
        // 182 and not an endless search for room.
        QCOMPARE(layout->heightForWidth(50), 5 * 30 + 4 * 8);
        // The host is never shown, so the geometry is set by hand to make the layout place its
        // items.
        layout->setGeometry(QRect(0, 0, 330, 68));
        // The third item starts after two items and two gaps, 2 × 112 = 224; the second line
        // starts at 30 + 8 = 38.
        QCOMPARE(items[2]->geometry().topLeft(), QPoint(224, 0));
        QCOMPARE(items[3]->geometry().topLeft(), QPoint(0, 38));
        QCOMPARE(items[4]->geometry().topLeft(), QPoint(112, 38));
    }

    // Walks one pull through its stages: no pull while the list can still scroll up, a small pull
    // that lapses, a full one that starts the handler, and the end once the handler's task
    // completes.
    void pullToRefreshByWheelAtTop()
    {
        QScrollArea area;
        auto *content = new QWidget;
        content->setMinimumSize(200, 1200);
        area.setWidget(content);
        area.resize(300, 300);
        auto *gate = new Gate;
        int runs = 0;
        // The handler is a plain lambda that returns the task of waitFor(), so the coroutine
        // itself keeps no reference to the captures. Being declared after the area, the pull
        // object is also destroyed before it.
        OrvyPullToRefresh pull(&area, [gate, &runs]() -> QCoro::Task<void> {
            ++runs;
            return waitFor(gate);
        });
        area.show();
        QVERIFY(QTest::qWaitForWindowExposed(&area));
        QSignalSpy requested(&pull, &OrvyPullToRefresh::refreshRequested);
        QSignalSpy finished(&pull, &OrvyPullToRefresh::refreshFinished);

        // Scrolled down, wheeling up scrolls the list and refreshes nothing.
        area.verticalScrollBar()->setValue(200);
        // From a position of 200 one notch up still has somewhere to scroll, so the wheel belongs
        // to the list.
        QWheelEvent scroll = wheelUp(area.viewport());
        QApplication::sendEvent(area.viewport(), &scroll);
        QCOMPARE(requested.count(), 0);
        QVERIFY(area.verticalScrollBar()->value() < 200);

        // At the top, one notch pulls a little (below the threshold)...
        area.verticalScrollBar()->setValue(0);
        QWheelEvent small = wheelUp(area.viewport());
        QApplication::sendEvent(area.viewport(), &small);
        QCOMPARE(requested.count(), 0);
        // One notch gives a visible distance without a request, so the threshold lies above one
        // notch and, as shown below, at or under two.
        QVERIFY(pull.pullDistance() > 0);
        QVERIFY(pull.indicator()->isVisible());
        // ...and the pull lapses when the wheel rests.
        QTRY_COMPARE(pull.pullDistance(), 0.0);
        QVERIFY(!pull.indicator()->isVisible());

        // Two notches at once pass the threshold.
        QWheelEvent far = wheelUp(area.viewport(), 2);
        QApplication::sendEvent(area.viewport(), &far);
        QCOMPARE(requested.count(), 1);
        QCOMPARE(runs, 1);
        QVERIFY(pull.isRefreshing());
        QVERIFY(pull.indicator()->isVisible());
        // A second pull while refreshing starts nothing.
        QApplication::sendEvent(area.viewport(), &far);
        // The counter stays at 1: starting the handler twice would leave two tasks running for one
        // indicator.
        QCOMPARE(runs, 1);

        // The spinner stays until the refresh's task ends.
        Q_EMIT gate->opened();
        // The signal resumes the waiting coroutine, and the end of its task is what finishes the
        // refresh; no call to finish() is needed when there is a handler.
        QTRY_COMPARE(finished.count(), 1);
        QVERIFY(!pull.isRefreshing());
        QVERIFY(!pull.indicator()->isVisible());
        // The gate goes last, once the coroutine that waited for its signal has ended.
        delete gate;
    }

    // Drives the same control with a drag and without a handler, in which case the refresh stays
    // open until the owner calls finish().
    void pullToRefreshByDrag()
    {
        QScrollArea area;
        // The content is shorter than the view, so the list is at its top and at its end at once,
        // and a pull must work there as well.
        area.setWidget(new QLabel(QStringLiteral("short list")));
        area.resize(300, 300);
        OrvyPullToRefresh pull(&area);
        area.show();
        QVERIFY(QTest::qWaitForWindowExposed(&area));
        QSignalSpy requested(&pull, &OrvyPullToRefresh::refreshRequested);
        QWidget *viewport = area.viewport();

        // A short drag springs back without refreshing.
        QTest::mousePress(viewport, Qt::LeftButton, {}, QPoint(150, 20));
        // This drag covers 40 pixels, the later one 200 in two steps: the first stays under the
        // threshold and the second passes it.
        QTest::mouseMove(viewport, QPoint(150, 60));
        QTest::mouseRelease(viewport, Qt::LeftButton, {}, QPoint(150, 60));
        QCOMPARE(requested.count(), 0);
        // The drag was taken as a pull, not as scrolling.
        QCOMPARE(area.verticalScrollBar()->value(), 0);

        // A long one refreshes; without a handler it ends when told.
        QTest::mousePress(viewport, Qt::LeftButton, {}, QPoint(150, 20));
        QTest::mouseMove(viewport, QPoint(150, 120));
        QTest::mouseMove(viewport, QPoint(150, 220));
        QTest::mouseRelease(viewport, Qt::LeftButton, {}, QPoint(150, 220));
        QCOMPARE(requested.count(), 1);
        QVERIFY(pull.isRefreshing());
        // Ends the refresh directly, so the state is checked without waiting.
        pull.finish();
        QVERIFY(!pull.isRefreshing());
    }

    // The page is hidden, not the spinner itself. The spinner has to notice through its parent, or
    // its timer would keep running for something nobody sees.
    void spinnerAnimatesOnlyWhileShown()
    {
        QWidget page;
        auto *spinner = new OrvySpinner(&page);
        QCOMPARE(spinner->size(), QSize(22, 22));
        page.show();
        QVERIFY(QTest::qWaitForWindowExposed(&page));
        QVERIFY(spinner->isAnimating());
        page.hide();
        QVERIFY(!spinner->isAnimating());
    }

    // A given decode width shrinks wider pictures in proportion and never enlarges: 400 by 200 at
    // 40 gives 40 by 20, and a 30-wide picture stays as it is.
    void networkImageDecodesAtWidth_data()
    {
        QTest::addColumn<QSize>("natural");
        QTest::addColumn<int>("decodeWidth");
        QTest::addColumn<QSize>("decoded");
        QTest::newRow("large picture shrinks") << QSize(400, 200) << 40 << QSize(40, 20);
        QTest::newRow("portrait") << QSize(300, 600) << 150 << QSize(150, 300);
        QTest::newRow("small picture kept") << QSize(30, 10) << 120 << QSize(30, 10);
        // At the size shown (the widget is 200 x 120): just large enough to
        // cover it, whichever side decides.
        const int shown = OrvyNetworkImage::kShownSize;
        // To cover 200 by 120 the larger of the two ratios wins: 200 / 640 = 0.3125 and 120 / 360
        // = 0.333, so the height decides and the width becomes 213.3, rounded up to 214.
        QTest::newRow("shown: wide picture") << QSize(640, 360) << shown << QSize(214, 120);
        // Here 200 / 400 = 0.5 beats 120 / 800 = 0.15, so the width decides and the height of 400
        // overshoots the widget.
        QTest::newRow("shown: tall picture") << QSize(400, 800) << shown << QSize(200, 400);
        QTest::newRow("shown: exact ratio") << QSize(1000, 600) << shown << QSize(200, 120);
        QTest::newRow("shown: small picture kept") << QSize(100, 50) << shown << QSize(100, 50);
    }

    // Follows one load from start to finish: fallback visible, state Loading, then the loaded
    // signal, the decoded size and the picture in place of the fallback.
    void networkImageDecodesAtWidth()
    {
        QFETCH(QSize, natural);
        QFETCH(int, decodeWidth);
        QFETCH(QSize, decoded);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("cover.png"));
        QImage source(natural, QImage::Format_RGB32);
        // One solid colour survives any scaling, so the painted pixel can be compared exactly.
        source.fill(QColor(0x22, 0xA3, 0x97));
        QVERIFY(source.save(path));

        OrvyNetworkImage image;
        auto *fallback = new QLabel(QStringLiteral("no preview"));
        image.setFallback(fallback);
        image.resize(200, 120);
        image.show();
        QVERIFY(QTest::qWaitForWindowExposed(&image));
        QVERIFY(fallback->isVisible());
        QSignalSpy loaded(&image, &OrvyNetworkImage::loaded);
        image.load(QUrl::fromLocalFile(path), decodeWidth);
        // Even a local file is not ready when load() returns; the result arrives through the event
        // loop, so listeners connected before then miss nothing.
        QCOMPARE(image.state(), OrvyNetworkImage::State::Loading);
        QTRY_COMPARE(loaded.count(), 1);
        QCOMPARE(image.state(), OrvyNetworkImage::State::Ready);
        QCOMPARE(image.image().size(), decoded);
        QVERIFY(!fallback->isVisible());
        // The picture covers the widget.
        QCOMPARE(image.grab().toImage().pixelColor(100, 60), QColor(0x22, 0xA3, 0x97));
    }

    // A picture decoded at the size shown is decoded again, larger, once the
    // widget has grown past it; one fetched before the widget had a size waits
    // for its size.
    void networkImageFollowsTheShownSize()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("cover.png"));
        QImage source(QSize(640, 360), QImage::Format_RGB32);
        source.fill(Qt::darkCyan);
        QVERIFY(source.save(path));

        QWidget window;
        window.resize(400, 300);
        auto *image = new OrvyNetworkImage(&window);
        CountingNetwork network;
        // The counting manager has to be in place before the first load, or that request would go
        // uncounted.
        image->setNetworkAccessManager(&network);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QSignalSpy loaded(image, &OrvyNetworkImage::loaded);
        // Without a size there is nothing to decode for, so the image has to hold the bytes back
        // until the resize below.
        image->resize(0, 0);
        image->load(QUrl::fromLocalFile(path));
        // The reply goes once its bytes are read: they wait for a size now.
        QTRY_COMPARE(network.released, 1);
        QCOMPARE(image->state(), OrvyNetworkImage::State::Loading);
        image->resize(160, 90);
        QTRY_COMPARE(loaded.count(), 1);
        QCOMPARE(image->image().size(), QSize(160, 90));
        // The first size after the fetch is served from the bytes already held, so the count
        // remains 1.
        QCOMPARE(network.requests, 1);

        // At 320 by 90 the width decides: 320 / 640 = 0.5 gives 320 by 180. The picture held is
        // only 160 wide, so the file is fetched again.
        image->resize(320, 90);
        QTRY_COMPARE(loaded.count(), 2);
        QCOMPARE(image->image().size(), QSize(320, 180));
        QCOMPARE(network.requests, 2);
        // Smaller again: the larger picture serves, nothing is fetched.
        image->resize(100, 50);
        // Lets queued work run before checking that nothing happened; otherwise a late fetch would
        // slip past the check.
        QCoreApplication::processEvents();
        QCOMPARE(image->image().size(), QSize(320, 180));
        QCOMPARE(network.requests, 2);
    }

    // The two rows fail at different stages: the first when the file is fetched, the second when
    // its bytes are decoded. The caller must see the same result for both.
    void networkImageFailureKeepsFallback_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<bool>("exists");
        QTest::newRow("missing file") << QByteArray() << false;
        QTest::newRow("not a picture") << QByteArray("<html>404</html>") << true;
    }

    void networkImageFailureKeepsFallback()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(bool, exists);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("cover.png"));
        if (exists) {
            // The file object lives only in this block, so its contents are flushed and closed
            // before the image reads them.
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(bytes);
        }
        OrvyNetworkImage image;
        auto *fallback = new QLabel(QStringLiteral("no preview"));
        image.setFallback(fallback);
        image.resize(100, 100);
        image.show();
        QVERIFY(QTest::qWaitForWindowExposed(&image));
        QSignalSpy failed(&image, &OrvyNetworkImage::failed);
        image.load(QUrl::fromLocalFile(path), 80);
        // Failure arrives as a signal from the event loop, like success, and the fallback simply
        // stays visible.
        QTRY_COMPARE(failed.count(), 1);
        QCOMPARE(image.state(), OrvyNetworkImage::State::Failed);
        QVERIFY(image.isFallbackShown());
        QVERIFY(fallback->isVisible());
    }

    void networkImageLaterAddressWins()
    {
        QTemporaryDir dir;
        const QString red = dir.filePath(QStringLiteral("red.png"));
        const QString blue = dir.filePath(QStringLiteral("blue.png"));
        QImage a(20, 20, QImage::Format_RGB32);
        // One image object serves for both files: red is saved before the fill turns it blue.
        a.fill(Qt::red);
        QVERIFY(a.save(red));
        a.fill(Qt::blue);
        QVERIFY(a.save(blue));
        OrvyNetworkImage image;
        image.resize(20, 20);
        QSignalSpy loaded(&image, &OrvyNetworkImage::loaded);
        image.load(QUrl::fromLocalFile(red), 20);
        // The second call comes before the event loop has run, so the first load is still open
        // when it is replaced.
        image.load(QUrl::fromLocalFile(blue), 20);
        QTRY_VERIFY(loaded.count() > 0);
        // Only the later address reports; the superseded one is dropped.
        QCOMPARE(image.image().pixelColor(5, 5), QColor(Qt::blue));
        // One signal in all, so a listener never hears about the picture that was replaced.
        QCOMPARE(loaded.count(), 1);
    }

    void dialogAnswers_data()
    {
        QTest::addColumn<QString>("how");
        QTest::addColumn<bool>("answer");
        QTest::newRow("confirm button") << QStringLiteral("confirm") << true;
        QTest::newRow("cancel button") << QStringLiteral("cancel") << false;
        QTest::newRow("escape") << QStringLiteral("escape") << false;
        QTest::newRow("click outside") << QStringLiteral("outside") << false;
        QTest::newRow("page closes") << QStringLiteral("close page") << false;
    }

    // Asks the same question five times and ends it in a different way each time. Every way out
    // must complete the awaiting task, including the deletion of the page that asked; a task left
    // hanging would block its caller for good.
    void dialogAnswers()
    {
        QFETCH(QString, how);
        QFETCH(bool, answer);
        QWidget window;
        window.resize(800, 600);
        // The page is a child of its own, so it can be deleted while the window, which the dialog
        // covers, lives on.
        auto *page = new QWidget(&window);
        page->setGeometry(window.rect());
        window.show();
        window.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&window));

        // The call opens the dialog straight away and returns a task for the answer, which is why
        // the dialog can be looked up on the next line.
        QCoro::Task<bool> asked
            = OrvyDialog::confirm(page, QStringLiteral("确认删除"),
                                  QStringLiteral("Delete “Seasons”? This cannot be undone."),
                                  QStringLiteral("Cancel"), QStringLiteral("Delete"));
        auto *dialog = window.findChild<OrvyDialog *>();
        QVERIFY(dialog && dialog->isVisible());
        QCOMPARE(dialog->geometry(), window.rect());
        // The card sits in the middle of the window.
        QCOMPARE(dialog->card()->geometry().center().x(), window.rect().center().x());
        // Found in order of creation: index 0 is the cancelling button and index 1 the confirming
        // one.
        const QList<QPushButton *> buttons = dialog->card()->findChildren<QPushButton *>();
        QCOMPARE(buttons.size(), 2);

        // The dialog fills the window, so a click on it at (10, 10) lands on the scrim and not on
        // the card in the middle.
        if (how == u"confirm")
            QTest::mouseClick(buttons[1], Qt::LeftButton);
        else if (how == u"cancel")
            QTest::mouseClick(buttons[0], Qt::LeftButton);
        else if (how == u"escape")
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        else if (how == u"outside")
            QTest::mouseClick(dialog, Qt::LeftButton, {}, QPoint(10, 10));
        else
            delete page;
        // Runs an event loop until the task has its answer, so it works whether the answer is
        // already there or still on its way.
        QCOMPARE(QCoro::waitFor(asked), answer);
    }

    void dialogKeepsTabInsideAndCanRefuseDismissal()
    {
        QWidget window;
        // A button that could take focus behind the dialog, so that a Tab leaving the card would
        // have somewhere to go.
        auto *behind = new QPushButton(QStringLiteral("Behind"), &window);
        behind->setGeometry(10, 10, 100, 40);
        window.resize(800, 600);
        window.show();
        window.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&window));

        auto *dialog = new OrvyDialog(&window, QStringLiteral("Custom colour"));
        auto *field = new QLineEdit(QStringLiteral("#7C6CFF"));
        dialog->body()->addWidget(field);
        // The last argument is the number that finished() reports when this button ends the
        // dialog.
        QPushButton *cancel = dialog->addAction(OrvyButtonRole::Text, QStringLiteral("Cancel"), 0);
        QPushButton *buy = dialog->addAction(OrvyButtonRole::Filled, QStringLiteral("Buy"), 7);
        // Set before opening, so at no moment can Escape or a click outside close it.
        dialog->setDismissible(false);
        QSignalSpy finished(dialog, &OrvyDialog::finished);
        dialog->open();

        // The field takes focus first; Tab goes round the card only.
        QCOMPARE(QApplication::focusWidget(), field);
        QTest::keyClick(field, Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), cancel);
        QTest::keyClick(cancel, Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), buy);
        QTest::keyClick(buy, Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), field);
        // Going backwards from the first widget must reach the last one, so the ring is closed in
        // both directions.
        QTest::keyClick(field, Qt::Key_Backtab);
        QCOMPARE(QApplication::focusWidget(), buy);

        // Not dismissible: Escape and the scrim do nothing.
        QTest::keyClick(buy, Qt::Key_Escape);
        QTest::mouseClick(dialog, Qt::LeftButton, {}, QPoint(5, 5));
        QCOMPARE(finished.count(), 0);
        QTest::mouseClick(buy, Qt::LeftButton);
        QCOMPARE(finished.count(), 1);
        // The result is the number given to the pressed button, 7, and not its position on the
        // card.
        QCOMPARE(finished.at(0).at(0).toInt(), 7);
    }

    void dialogCardPaintsTheSurface_data()
    {
        QTest::addColumn<bool>("dark");
        QTest::newRow("dark") << true;
        QTest::newRow("light") << false;
    }

    void dialogCardPaintsTheSurface()
    {
        QFETCH(bool, dark);
        OrvyColors::setDark(dark);
        QWidget window;
        window.resize(600, 400);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        auto *dialog = new OrvyDialog(&window, QStringLiteral("Title"));
        dialog->open();
        const QImage card = dialog->card()->grab().toImage();
        // Four pixels above the bottom edge, halfway across, the card has neither text nor
        // rounding, so this is its plain fill.
        QCOMPARE(card.pixelColor(card.width() / 2, card.height() - 4), OrvyColors::surface());
        // Rounded corners: the very corner is not painted.
        QCOMPARE(card.pixelColor(0, 0).alpha(), 0);
        dialog->done(0);
    }

private:
    // Takes the gate as a parameter, so the pointer is kept in the coroutine's own frame while it
    // is suspended. It waits for the next emission, so the signal must come after the refresh has
    // started.
    static QCoro::Task<void> waitFor(Gate *gate) { co_await qCoro(gate, &Gate::opened); }
};

// Both this class and the gate carry Q_OBJECT in this source file, so their generated code has to
// be included after them.
QTEST_MAIN(TestControls)
#include "test_controls.moc"
