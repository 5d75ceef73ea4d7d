/*
 * Checks where the launcher's window lands on small screens, first as arithmetic and then on real
 * X servers. The arithmetic tests feed screen rectangles to the placement plan and compare the
 * result. For the real ones the test program starts itself again with a probe argument; the child
 * builds the window, measures it and prints one JSON object, which the parent parses and judges.
 * The parent knows the screen size in device pixels and the child reports logical ones, so the
 * parent divides by the scale before comparing.
 */
#include "frameless_window.h"
#include "host_api/app_entry.h"
#include "host_api/method_channel.h"
#include "host_api/plugin_registry.h"
#include "support/closed_port.h"
#include "support/xvfb_display.h"
#include "window_channel_handler.h"
#include "window_chrome/title_bar.h"
#include "window_chrome/window_button.h"
#include "window_placement.h"

#include <QApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QScreen>
#include <QtTest>

#include <cstdio>

// Declared by hand with C linkage; the signature has to agree with the definition, because the
// linker doesn't compare parameter types for C names.
extern "C" int orvyAppStart(const orvy::OrvyHostContext *context);

using namespace orvy;

namespace {

constexpr char kProbeArgument[] = "--probe";

QJsonArray rectJson(const QRect &r)
{
    return { r.x(), r.y(), r.width(), r.height() };
}

QRect rectFrom(const QJsonValue &v)
{
    // A missing or short array reads as zeros. A lost rectangle thus comes out empty and fails the
    // checks instead of passing unnoticed.
    const QJsonArray a = v.toArray();
    return { a[0].toInt(), a[1].toInt(), a[2].toInt(), a[3].toInt() };
}

// Run in a child on the X server under test: the launcher's window built and
// shown the way the program does it (the real interface, no backend to reach,
// so the backend-down card shows), then where everything landed, in logical
// pixels, on standard output.
int runProbe(int argc, char **argv)
{
    // Locals are destroyed in reverse order: the channel goes before the window it serves, and the
    // application goes last, after every widget. Keep this order when adding objects.
    QApplication app(argc, argv);
    OrvyPluginRegistry plugins;
    OrvyFramelessWindow window;
    OrvyMethodChannel channel(QStringLiteral("orvy/window"));
    OrvyWindowChannel::install(channel, &window);
    OrvyHostContext context;
    context.window = &window;
    context.windowChannel = &channel;
    context.plugins = &plugins;
    // Each stage that can fail has an exit code of its own: 2 for the start, 3 for a window never
    // exposed, 4 for a missing title bar. The parent's comparison with 0 then shows which one it
    // was.
    if (orvyAppStart(&context) != 0)
        return 2;
    WindowPlacement::show(window);
    if (!QTest::qWaitForWindowExposed(&window, 20000))
        return 3;
    auto *bar = window.findChild<OrvyTitleBar *>();
    if (!bar)
        return 4;
    // Layout and resize events may still be queued after exposure; positions read before they are
    // handled could be out of date.
    QCoreApplication::processEvents();

    QJsonArray controls;
    // Positions are mapped to global coordinates so that they can be held against the screen and
    // the window frame, whatever parent a button has. The bar gets a fixed name, the buttons
    // report their accessible one.
    for (QWidget *control :
         { static_cast<QWidget *>(bar), static_cast<QWidget *>(bar->minimizeButton()),
           static_cast<QWidget *>(bar->maximizeButton()),
           static_cast<QWidget *>(bar->closeButton()) })
        controls.append(QJsonObject {
            { "name", control == bar ? QStringLiteral("title bar") : control->accessibleName() },
            { "rect", rectJson(QRect(control->mapToGlobal(QPoint(0, 0)), control->size())) },
            { "visible", control->isVisible() } });
    const QScreen *screen = window.screen();
    const QJsonObject report { { "screen", rectJson(screen->geometry()) },
                               { "available", rectJson(screen->availableGeometry()) },
                               { "window", rectJson(window.frameGeometry()) },
                               { "minimum",
                                 QJsonArray { window.minimumWidth(), window.minimumHeight() } },
                               { "maximized", window.isMaximized() },
                               { "controls", controls } };
    // Standard output carries nothing but this object, since the parent parses all of it as one
    // JSON document.
    std::fputs(QJsonDocument(report).toJson(QJsonDocument::Compact).constData(), stdout);
    std::fflush(stdout);
    return 0;
}

} // namespace

// The window on real X screens of classroom sizes: it opens within the screen,
// with every title-bar control on it, at 100 % and at 200 %. Each case runs in
// a child on its own Xvfb, because the scale is fixed when the application starts.
class TestWindowFit : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void plan_data()
    {
        QTest::addColumn<QRect>("screen");
        QTest::addColumn<QRect>("available");
        QTest::addColumn<QRect>("normal");
        QTest::addColumn<QSize>("minimum");
        QTest::addColumn<bool>("maximized");

        QTest::newRow("1024x768") << QRect(0, 0, 1024, 768) << QRect(0, 0, 1024, 768)
                                  << QRect(0, 0, 1024, 768) << QSize(960, 540) << true;
        // Here the logical screen is exactly the minimum size, 1920 / 2 = 960 by 1080 / 2 = 540,
        // so the minimum still holds unreduced.
        QTest::newRow("1920x1080 at 200 %") << QRect(0, 0, 960, 540) << QRect(0, 0, 960, 540)
                                            << QRect(0, 0, 960, 540) << QSize(960, 540) << true;
        // The 1280 width fits and is centred, (1366 - 1280) / 2 = 43, while the height of 800 is
        // cut to the 740 available. The window is expected to open maximized all the same, with
        // this frame as the one to restore.
        QTest::newRow("1366x768 is still small")
            << QRect(0, 0, 1366, 768) << QRect(0, 0, 1366, 740) << QRect(43, 0, 1280, 740)
            << QSize(960, 540) << true;
        // Centring happens inside the available area and keeps the screen's offset: x = 1920 +
        // (1920 - 1280) / 2 = 2240, y = 32 + (1048 - 800) / 2 = 156.
        QTest::newRow("1920x1080 with a top panel, second screen")
            << QRect(1920, 0, 1920, 1080) << QRect(1920, 32, 1920, 1048)
            << QRect(2240, 156, 1280, 800) << QSize(960, 540) << false;
        // The minimum gives way to the available area, 960 to 920 and 540 to 510; otherwise the
        // window could not shrink to fit between the panels.
        QTest::newRow("panels leave less than the minimum")
            << QRect(0, 0, 960, 540) << QRect(40, 0, 920, 510) << QRect(40, 0, 920, 510)
            << QSize(920, 510) << true;
    }
    void plan()
    {
        QFETCH(QRect, screen);
        QFETCH(QRect, available);
        QFETCH(QRect, normal);
        QFETCH(QSize, minimum);
        QFETCH(bool, maximized);
        const WindowPlacement placement = WindowPlacement::plan(screen, available);
        QCOMPARE(placement.normalGeometry, normal);
        QCOMPARE(placement.minimumSize, minimum);
        QCOMPARE(placement.maximized, maximized);
    }

    void onTheScreen_data()
    {
        QTest::addColumn<QSize>("screenSize");
        QTest::addColumn<QByteArray>("scale");
        QTest::addColumn<bool>("maximized");

        QTest::newRow("1024x768 at 100 %") << QSize(1024, 768) << QByteArray("1") << true;
        QTest::newRow("1920x1080 at 200 %") << QSize(1920, 1080) << QByteArray("2") << true;
        QTest::newRow("1920x1080 at 100 %") << QSize(1920, 1080) << QByteArray("1") << false;
    }
    void onTheScreen()
    {
        QFETCH(QSize, screenSize);
        QFETCH(QByteArray, scale);
        QFETCH(bool, maximized);
        if (!XvfbDisplay::installed())
            QSKIP("Xvfb is not installed (Debian package xvfb): no X server to open the window "
                  "on");
        XvfbDisplay display;
        QVERIFY2(display.start(screenSize), qPrintable(display.error()));

        QProcess probe;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // These settings apply to the child alone. The xcb platform is forced because the parent
        // may itself run on another one, and the scale has to be in the environment before the
        // child's application object exists.
        env.insert("DISPLAY", display.name());
        env.insert("QT_QPA_PLATFORM", "xcb");
        env.insert("QT_SCALE_FACTOR", QString::fromLatin1(scale));
        env.insert("ORVY_UI_HOME", m_home.path());
        // A port with nothing listening makes the backend unreachable, whatever else is running on
        // the machine.
        env.insert("ORVY_UI_BASE_URL",
                   QStringLiteral("http://127.0.0.1:%1").arg(OrvyTest::closedPort()));
        env.remove("QT_ACCESSIBILITY");
        probe.setProcessEnvironment(env);
        // The child's messages pass through to the test log, while its standard output stays apart
        // for the report.
        probe.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        probe.start(QCoreApplication::applicationFilePath(), { kProbeArgument });
        // Longer than the child's own 20 second wait for exposure, so a window that never appears
        // is reported by exit code 3 and not by a timeout here.
        QVERIFY(probe.waitForFinished(60000));
        QCOMPARE(probe.exitStatus(), QProcess::NormalExit);
        QCOMPARE(probe.exitCode(), 0);
        const QJsonObject report = QJsonDocument::fromJson(probe.readAllStandardOutput()).object();
        QVERIFY(!report.isEmpty());

        const QRect screen = rectFrom(report["screen"]);
        // For 1920x1080 at scale 2 this gives 960x540. A mismatch below would mean that the scale
        // never reached the child.
        const QSize logical = screenSize / scale.toInt();
        QCOMPARE(screen.size(), logical);
        const QRect window = rectFrom(report["window"]);
        QVERIFY2(screen.contains(window),
                 qPrintable(QStringLiteral("window %1,%2 %3x%4 is off the screen")
                                .arg(window.x())
                                .arg(window.y())
                                .arg(window.width())
                                .arg(window.height())));
        const QJsonArray minimum = report["minimum"].toArray();
        QVERIFY(minimum[0].toInt() <= logical.width() && minimum[1].toInt() <= logical.height());
        QCOMPARE(report["maximized"].toBool(), maximized);

        const QJsonArray controls = report["controls"].toArray();
        // The title bar and its three buttons. Without the count, an empty list would pass the
        // loop without checking anything.
        QCOMPARE(controls.size(), 4);
        for (const QJsonValue &control : controls) {
            const QString name = control["name"].toString();
            QVERIFY2(control["visible"].toBool(), qPrintable(name));
            const QRect rect = rectFrom(control["rect"]);
            // An empty rectangle is refused first, since a button squeezed to nothing would
            // otherwise be no evidence that it can be clicked.
            QVERIFY2(!rect.isEmpty() && screen.contains(rect) && window.contains(rect),
                     qPrintable(name + QStringLiteral(" is not wholly on the screen")));
        }
    }

private:
    // One folder for all rows, removed together with the test object.
    QTemporaryDir m_home;
};

int main(int argc, char **argv)
{
    // Decided before any application object is made: a process can hold only one, and the probe
    // creates its own under the child's environment.
    if (argc > 1 && qstrcmp(argv[1], kProbeArgument) == 0)
        return runProbe(argc, argv);
    QApplication app(argc, argv);
    TestWindowFit test;
    return QTest::qExec(&test, argc, argv);
}

#include "test_window_fit.moc"
