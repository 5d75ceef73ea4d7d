#include <QFileInfo>
#include <QProcess>
#include <QtTest>

// The host's command line: a bad page is a clear error with exit code 2; help
// and version print even in a terminal without a display, and without one the
// window's start ends with one line that says a display is needed.
class TestHostCli : public QObject
{
    Q_OBJECT

    static QString program() { return qEnvironmentVariable("ORVY_BIN_DIR") + "/ORVY_UI"; }

    // No platform named and none to reach: the GUI application cannot start.
    // `display` is what DISPLAY is set to (null: unset).
    static QProcessEnvironment withoutDisplay(const QByteArray &display = {})
    {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        for (const char *name : { "QT_QPA_PLATFORM", "DISPLAY", "WAYLAND_DISPLAY" })
            environment.remove(QString::fromLatin1(name));
        if (!display.isNull())
            environment.insert(QStringLiteral("DISPLAY"), QString::fromLatin1(display));
        return environment;
    }

    static std::pair<int, QString> run(const QStringList &args, bool withDisplay = true,
                                       const QByteArray &display = {})
    {
        QProcess p;
        if (!withDisplay)
            p.setProcessEnvironment(withoutDisplay(display));
        p.start(program(), args);
        if (!p.waitForFinished(30000))
            return { -1, {} };
        // A crash (Qt's abort) is no exit code of ours.
        const int code = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -2;
        return { code, QString::fromUtf8(p.readAllStandardError() + p.readAllStandardOutput()) };
    }

private Q_SLOTS:
    void cases_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QString>("says");
        QTest::newRow("bad page") << QStringList { "--page", "nowhere" } << 2
                                  << "unknown page 'nowhere'";
        QTest::newRow("unknown option") << QStringList { "--colour" } << 2 << "colour";
        QTest::newRow("help") << QStringList { "--help" } << 0 << "--page";
        QTest::newRow("help names every page")
            << QStringList { "--help" } << 0
            << "home|courseware|download|settings|about|user|lessons";
        QTest::newRow("help names the lesson option")
            << QStringList { "--help" } << 0 << "--lesson <id>";
        QTest::newRow("bad lesson id")
            << QStringList { "--lesson", "seasons" } << 2 << "'seasons' is not a lesson id";
        QTest::newRow("version") << QStringList { "--version" } << 0 << ORVY_VERSION;
    }
    void cases()
    {
        QFETCH(QStringList, args);
        QFETCH(int, exitCode);
        QFETCH(QString, says);
        const auto [code, output] = run(args);
        QCOMPARE(code, exitCode);
        QVERIFY2(output.contains(says), qPrintable(output));
    }

    void textsWithoutADisplay_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<QString>("says");
        QTest::newRow("help") << QStringList { "--help" } << "--page";
        QTest::newRow("short help") << QStringList { "-h" } << "--page";
        QTest::newRow("version") << QStringList { "--version" } << ORVY_VERSION;
        QTest::newRow("help after a page")
            << QStringList { "--page", "about", "--help" } << "--page";
    }
    void textsWithoutADisplay()
    {
        QFETCH(QStringList, args);
        QFETCH(QString, says);
        const auto [code, output] = run(args, false);
        QCOMPARE(code, 0);
        QVERIFY2(output.contains(says), qPrintable(output));
    }

    // Started for its window where there is no display, it says so in one line
    // (and how to get one) and ends with 1, instead of Qt's abort and its lines
    // about platform plug-ins.
    void noDisplay_data()
    {
        QTest::addColumn<QByteArray>("display"); // null: unset
        QTest::addColumn<QString>("says");
        QTest::newRow("none set") << QByteArray() << "no display is set";
        // A display number with no X server behind it (checked below).
        QTest::newRow("nothing answers") << QByteArray(":4093") << "the display :4093";
    }
    void noDisplay()
    {
        QFETCH(QByteArray, display);
        QFETCH(QString, says);
        if (!display.isNull() && QFileInfo::exists(QStringLiteral("/tmp/.X11-unix/X4093")))
            QSKIP("an X server answers on :4093 here");
        const auto [code, output] = run({}, false, display);
        QCOMPARE(code, 1);
        const QStringList lines = output.trimmed().split(u'\n');
        QVERIFY2(lines.size() == 1, qPrintable(output));
        QVERIFY2(lines.first().contains(QStringLiteral("needs a display")), qPrintable(output));
        QVERIFY2(lines.first().contains(says), qPrintable(output));
        QVERIFY2(lines.first().contains(QStringLiteral("xvfb-run")), qPrintable(output));
    }
};

QTEST_GUILESS_MAIN(TestHostCli)
#include "test_host_cli.moc"
