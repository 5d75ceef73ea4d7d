#include "common/launcher_look.h"
#include "display_size.h"

#include <QApplication>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QScreen>
#include <QTemporaryDir>
#include <QWidget>
#include <QtTest>

#include <cstdio>

using namespace orvy;

namespace {

constexpr char kProbeArgument[] = "--probe";

// Run in a child, since Qt takes its scale only once: the host's start, as the
// program does it (the remembered size, then the application), then a window,
// and what Qt made of it on standard output.
int runProbe(int argc, char **argv)
{
    const int percent = DisplaySize::applyRemembered(argv[0]);
    QApplication app(argc, argv);
    QWidget window;
    window.resize(400, 300);
    window.show();
    if (!QTest::qWaitForWindowExposed(&window))
        return 3;
    const QJsonObject report { { "percent", percent },
                               { "devicePixelRatio", window.devicePixelRatioF() },
                               { "screenWidth", window.screen()->geometry().width() },
                               { "windowWidth", window.width() } };
    std::fputs(QJsonDocument(report).toJson(QJsonDocument::Compact).constData(), stdout);
    return 0;
}

} // namespace

// The display size chosen on the settings page is Qt's own scaling of the next
// start: the host sets it from the remembered look before the application
// exists, and a scale the environment already sets is left alone.
class TestDisplaySize : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void startsAtTheRememberedSize_data()
    {
        QTest::addColumn<int>("remembered"); // 0: nothing remembered
        QTest::addColumn<QString>("environment"); // QT_SCALE_FACTOR; empty: unset
        QTest::addColumn<double>("ratio");

        QTest::newRow("nothing remembered") << 0 << QString() << 1.0;
        QTest::newRow("100 %") << 100 << QString() << 1.0;
        QTest::newRow("150 %") << 150 << QString() << 1.5;
        QTest::newRow("200 %") << 200 << QString() << 2.0;
        QTest::newRow("the environment's scale wins") << 200 << "1.25" << 1.25;
    }
    void startsAtTheRememberedSize()
    {
        QFETCH(int, remembered);
        QFETCH(QString, environment);
        QFETCH(double, ratio);

        QTemporaryDir home;
        if (remembered) {
            LauncherLook look;
            look.uiScale = remembered;
            QVERIFY(look.write(home.filePath(QStringLiteral(".ORVY/launcher-look.json"))));
        }
        QProcess probe;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("QT_QPA_PLATFORM", "offscreen");
        env.insert("ORVY_UI_HOME", home.path());
        env.remove("QT_SCALE_FACTOR");
        if (!environment.isEmpty())
            env.insert("QT_SCALE_FACTOR", environment);
        probe.setProcessEnvironment(env);
        probe.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        probe.start(QCoreApplication::applicationFilePath(), { kProbeArgument });
        QVERIFY(probe.waitForFinished(60000));
        QCOMPARE(probe.exitCode(), 0);
        const QJsonObject report = QJsonDocument::fromJson(probe.readAllStandardOutput()).object();
        QVERIFY(!report.isEmpty());

        QCOMPARE(report["devicePixelRatio"].toDouble(), ratio);
        QCOMPARE(report["percent"].toInt(), qRound(ratio * 100));
        // Logical sizes stay what the widgets ask for; the screen shrinks in
        // logical pixels as the scale grows (offscreen: 800 device pixels).
        QCOMPARE(report["windowWidth"].toInt(), 400);
        QCOMPARE(report["screenWidth"].toInt(), qRound(800 / ratio));
    }
};

int main(int argc, char **argv)
{
    if (argc > 1 && qstrcmp(argv[1], kProbeArgument) == 0)
        return runProbe(argc, argv);
    QCoreApplication app(argc, argv);
    TestDisplaySize test;
    return QTest::qExec(&test, argc, argv);
}

#include "test_display_size.moc"
