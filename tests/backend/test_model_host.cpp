// The real model host, headless: it loads a model page from disk with the
// frame rate, memory budget and language in the query, and nothing else.
#include <QDir>
#include <QFile>
#include <QLocalServer>
#include <QLocalSocket>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>

// Each test runs orvy-model-host from ORVY_BIN_DIR as a separate process on the offscreen platform
// and judges it from outside, by its exit code, its output or the lines it sends over a local
// socket. initTestCase writes one page into the shared temporary folder first, and the tests hand
// that page over as a file URL. The check tests let the host run to its end, while the waiting
// test plays the backend: it listens, takes the host's "ready", then either hands over a page or
// hangs up.
class TestModelHost : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_dir;

private Q_SLOTS:
    void initTestCase()
    {
        // The QFile is flushed and closed when this function returns, so the page is whole on disk
        // before a host loads it.
        QFile page(m_dir.path() + QStringLiteral("/index.html"));
        QVERIFY(page.open(QIODevice::WriteOnly));
        // The script turns the query into the title: "?fps=48" becomes "q?fps=48". A test can then
        // read from the host's output that the query reached the page.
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
        // The expected output is empty, and startsWith accepts that for any text, so this row is
        // decided by the exit code alone: 2, apart from the 1 of a page that fails to load.
        QTest::newRow("web address refused")
            << QStringLiteral("https://example.org/") << 2 << QString();
    }
    void loadsOnlyLocalPages()
    {
        QFETCH(QString, url);
        QFETCH(int, exitCode);
        QFETCH(QString, output);
        QProcess host;
        // setProcessEnvironment replaces the whole environment, so the copy starts from the
        // current one and keeps its other variables.
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        host.setProcessEnvironment(env);
        host.start(qEnvironmentVariable("ORVY_BIN_DIR") + QStringLiteral("/orvy-model-host"),
                   { QStringLiteral("--check"), QStringLiteral("--fps"), QStringLiteral("48"),
                     QStringLiteral("--memory-mb"), QStringLiteral("1024"),
                     QStringLiteral("--lang"), QStringLiteral("en"), url });
        // This is false on a timeout or when the program cannot be started, so the exit code is
        // read only after a real end.
        QVERIFY(host.waitForFinished(120000));
        QCOMPARE(host.exitCode(), exitCode);
        QVERIFY2(QString::fromUtf8(host.readAllStandardOutput()).trimmed().startsWith(output),
                 qPrintable(host.readAllStandardError()));
    }

    // Started ahead, the host comes up, says "ready" on the backend's socket and
    // waits; handed a page it takes it and shows it. A backend that closes the
    // connection before handing a page ends it.
    void waitsForItsPage_data()
    {
        QTest::addColumn<bool>("handed");
        QTest::newRow("handed a page") << true;
        QTest::newRow("let go") << false;
    }
    void waitsForItsPage()
    {
        QFETCH(bool, handed);
        QLocalServer backend;
        // The process id keeps test runs at the same time from sharing a name. Listening comes
        // before the start because the host gets the server's full name on its command line.
        QVERIFY(backend.listen(
            QStringLiteral("orvy-test-model-host-%1").arg(QCoreApplication::applicationPid())));
        QProcess host;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        env.insert(QStringLiteral("ORVY_STARTUP_TRACE"), QStringLiteral("1"));
        host.setProcessEnvironment(env);
        host.start(qEnvironmentVariable("ORVY_BIN_DIR") + QStringLiteral("/orvy-model-host"),
                   { QStringLiteral("--memory-mb"), QStringLiteral("1024"),
                     QStringLiteral("--wait-for-page"), backend.fullServerName() });
        QVERIFY(backend.waitForNewConnection(120000));
        // The socket is a child of the server and is deleted with it, so nothing here frees it.
        QLocalSocket *socket = backend.nextPendingConnection();
        // The macro runs the event loop while it waits, which lets the bytes arrive. Waiting for a
        // whole line keeps readLine from returning a fragment.
        QTRY_VERIFY_WITH_TIMEOUT(socket->canReadLine(), 60000);
        QCOMPARE(socket->readLine().trimmed(), QByteArray("ready"));
        // Hanging up without a page has to end the host by itself and with code 0; an exit code
        // from a kill would not pass.
        if (!handed) {
            socket->disconnectFromServer();
            QVERIFY(host.waitForFinished(60000));
            QCOMPARE(host.exitCode(), 0);
            return;
        }
        const QString page
            = QUrl::fromLocalFile(m_dir.path() + QStringLiteral("/index.html")).toString();
        // One JSON object on one line; the newline ends the message, as it does for the replies
        // read here.
        socket->write("{\"title\":\"Alpha\",\"url\":\"" + page.toUtf8() + "?fps=48\"}\n");
        QTRY_VERIFY_WITH_TIMEOUT(socket->canReadLine(), 60000);
        QCOMPARE(socket->readLine().trimmed(), QByteArray("taken"));
        // It shows the page as an ordinary model window.
        QByteArray trace;
        // Each read drains stderr, so the pieces are added up in trace. A marker split over two
        // reads, "orvy-model-" and then "host page ", would otherwise be missed.
        QTRY_VERIFY_WITH_TIMEOUT(
            (trace += host.readAllStandardError()).contains("orvy-model-host page "), 60000);
        // Without --check the host stays open after showing the page, so the test has to kill it
        // and wait for its end before the QProcess is destroyed.
        QCOMPARE(host.state(), QProcess::Running);
        host.kill();
        host.waitForFinished(30000);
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
        // Checked before lines[1] is read, since a failed QCOMPARE returns from the test. The
        // second line describes the window in fields separated by spaces.
        QCOMPARE(lines.size(), 2);
        const QStringList window = lines[1].split(u' ');
        QCOMPARE(window.value(0), QStringLiteral("fullscreen"));
        // 200 percent gives 2. Had the 1.25 from the environment been multiplied in, this would be
        // 2.5.
        QCOMPARE(window.value(2), QStringLiteral("2"));
    }
};

QTEST_GUILESS_MAIN(TestModelHost)
#include "test_model_host.moc"
