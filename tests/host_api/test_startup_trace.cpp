#include "host_api/startup_trace.h"

#include <QVBoxLayout>
#include <QWidget>
#include <QtTest>

using namespace orvy;

// The start-up milestones that wait for a paint. Run with ORVY_STARTUP_TRACE
// set (the trace is read once, when the library loads).
class TestStartupTrace : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        if (!StartupTrace::enabled())
            QSKIP("needs ORVY_STARTUP_TRACE in the environment");
    }

    // A page is usually covered wholly by its scroll area; Qt sends no paint
    // event to what opaque children hide, and the page still counts as drawn.
    void aPageCoveredByItsChildrenIsMarkedWhenTheyAreDrawn()
    {
        QWidget window;
        window.resize(320, 200);
        auto *layout = new QVBoxLayout(&window);
        layout->setContentsMargins(0, 0, 0, 0);
        auto *page = new QWidget(&window);
        layout->addWidget(page);
        auto *pageLayout = new QVBoxLayout(page);
        pageLayout->setContentsMargins(0, 0, 0, 0);
        auto *cover = new QWidget(page);
        cover->setAutoFillBackground(true);
        pageLayout->addWidget(cover);

        bool marked = false;
        StartupTrace::markAtFirstPaint(page, "test-covered-page");
        StartupTrace::whenMarked("test-covered-page", this, [&marked] { marked = true; });
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QTRY_VERIFY(marked);
    }

    // Paints outside the watched widget do not count.
    void paintsElsewhereDoNotMark()
    {
        QWidget window;
        window.resize(320, 200);
        auto *hidden = new QWidget(&window);
        hidden->hide();

        bool marked = false;
        StartupTrace::markAtFirstPaint(hidden, "test-hidden-widget");
        StartupTrace::whenMarked("test-hidden-widget", this, [&marked] { marked = true; });
        bool windowPainted = false;
        StartupTrace::markAtFirstPaint(&window, "test-window");
        StartupTrace::whenMarked("test-window", this, [&windowPainted] { windowPainted = true; });
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QTRY_VERIFY(windowPainted);
        QVERIFY(!marked);
    }
};

QTEST_MAIN(TestStartupTrace)
#include "test_startup_trace.moc"
