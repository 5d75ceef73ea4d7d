// The real model host, headless: it loads a model page from disk with the
// frame rate, memory budget and language in the query, and nothing else.
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>

class TestModelHost : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_dir;

private Q_SLOTS:
    void initTestCase()
    {
        QFile page(m_dir.path() + QStringLiteral("/index.html"));
        QVERIFY(page.open(QIODevice::WriteOnly));
        page.write("<!doctype html><title>x</title><script>document.title = 'q' + "
                   "location.search;</script>");
    }

    void loadsOnlyLocalPages_data()
    {
        QTest::addColumn<QString>("url");
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QString>("output");
        const QString page
            = QUrl::fromLocalFile(m_dir.path() + QStringLiteral("/index.html")).toString();
        QTest::newRow("model page with its settings")
            << page + QStringLiteral("?fps=48&memoryMb=1024&lang=en") << 0
            << QStringLiteral("loaded q?fps=48&memoryMb=1024&lang=en");
        QTest::newRow("missing page")
            << QUrl::fromLocalFile(m_dir.path() + QStringLiteral("/none.html")).toString() << 1
            << QStringLiteral("failed");
        QTest::newRow("web address refused")
            << QStringLiteral("https://example.org/") << 2 << QString();
    }
    void loadsOnlyLocalPages()
    {
        QFETCH(QString, url);
        QFETCH(int, exitCode);
        QFETCH(QString, output);
        QProcess host;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        host.setProcessEnvironment(env);
        host.start(qEnvironmentVariable("ORVY_BIN_DIR") + QStringLiteral("/orvy-model-host"),
                   { QStringLiteral("--check"), QStringLiteral("--fps"), QStringLiteral("48"),
                     QStringLiteral("--memory-mb"), QStringLiteral("1024"),
                     QStringLiteral("--lang"), QStringLiteral("en"), url });
        QVERIFY(host.waitForFinished(120000));
        QCOMPARE(host.exitCode(), exitCode);
        QVERIFY2(QString::fromUtf8(host.readAllStandardOutput()).trimmed().startsWith(output),
                 qPrintable(host.readAllStandardError()));
    }

    // Presenting: full screen on the screen named, at the launcher's display
    // size, whatever scale the environment carried over.
    void presentsFullScreenAtTheDisplaySize()
    {
        QProcess host;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        env.insert(QStringLiteral("QT_SCALE_FACTOR"), QStringLiteral("1.25"));
        host.setProcessEnvironment(env);
        const QString page
            = QUrl::fromLocalFile(m_dir.path() + QStringLiteral("/index.html")).toString();
        // An unknown name falls back to the primary screen, which offscreen is the only one.
        host.start(qEnvironmentVariable("ORVY_BIN_DIR") + QStringLiteral("/orvy-model-host"),
                   { QStringLiteral("--check"), QStringLiteral("--ui-scale"), QStringLiteral("200"),
                     QStringLiteral("--present-on"), QStringLiteral("no-such-screen"), page });
        QVERIFY(host.waitForFinished(120000));
        QCOMPARE(host.exitCode(), 0);
        const QStringList lines
            = QString::fromUtf8(host.readAllStandardOutput()).trimmed().split(u'\n');
        QCOMPARE(lines.size(), 2);
        const QStringList window = lines[1].split(u' ');
        QCOMPARE(window.value(0), QStringLiteral("fullscreen"));
        QCOMPARE(window.value(2), QStringLiteral("2"));
    }
};

QTEST_GUILESS_MAIN(TestModelHost)
#include "test_model_host.moc"
