#include <QProcess>
#include <QtTest>

// The host's command line: a bad page is a clear error with exit code 2; help
// and version print even in a terminal without a display.
class TestHostCli : public QObject
{
    Q_OBJECT

    static QString program() { return qEnvironmentVariable("ORVY_BIN_DIR") + "/ORVY_UI"; }

    static std::pair<int, QString> run(const QStringList &args, bool withDisplay = true)
    {
        QProcess p;
        if (!withDisplay) {
            // No platform named and none to reach: the GUI application would abort.
            QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
            for (const char *name : { "QT_QPA_PLATFORM", "DISPLAY", "WAYLAND_DISPLAY" })
                environment.remove(QString::fromLatin1(name));
            p.setProcessEnvironment(environment);
        }
        p.start(program(), args);
        if (!p.waitForFinished(30000))
            return { -1, {} };
        return { p.exitCode(),
                 QString::fromUtf8(p.readAllStandardError() + p.readAllStandardOutput()) };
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
            << QStringList { "--help" } << 0 << "home|courseware|download|settings|about|user";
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
};

QTEST_GUILESS_MAIN(TestHostCli)
#include "test_host_cli.moc"
