/*
 * Checks the courseware server from the client's side: which file answers which target, how byte
 * ranges are cut, what is refused, and how connections are timed out, limited and stopped. The
 * table of requests and several other tests share one server and one site, both set up before the
 * first test. Tests that need other options, large files or a stop build a server of their own, so
 * they cannot disturb the shared one. The shared server reports its answers to a log that both
 * sides lock. Path clean-up, content types and the unpacking of the carried site are checked by
 * direct calls, with no server involved.
 */
#include "courseware_server/courseware_assets.h"
#include "courseware_server/courseware_paths.h"
#include "courseware_server/courseware_server.h"
#include "support/open_files.h"
#include "support/scoped_env.h"
#include "support/wire_connection.h"

#include <QDir>
#include <QFile>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace orvy;

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

// The courseware server over real HTTP on 127.0.0.1, against a small site
// written into a temporary folder, with links that try to lead out of it.
class TestCoursewareServer : public QObject
{
    Q_OBJECT

    QTemporaryDir m_outside; // holds the site and, beside it, a "secret" file
    // Has no trailing slash, so whoever appends a name adds the slash first. It is a subfolder of
    // the temporary folder, which leaves room beside it for a file that must stay out of reach.
    QString m_site;
    // Shared by the tests that do not build their own server. It runs with a one-second connection
    // timeout, so a connection to it cannot be left silent for long.
    std::unique_ptr<CoursewareServer> m_server;
    // Guards m_log. The server's observer appends to the log while a test may be clearing or
    // reading it.
    std::mutex m_logMutex;
    QList<QPair<QString, int>> m_log;

    // Written to disk as index.html and also used as the expected body, so the fixture and the
    // checks cannot drift apart.
    static const QByteArray kIndex;

    // Creates one fixture file below the site, with its folders. By default a failed check returns
    // from this helper and not from its caller, but it still counts against the test function that
    // is running.
    void write(const QString &relative, const QByteArray &bytes)
    {
        const QString path = m_site + '/' + relative;
        // QFile::open() does not create missing folders, so css/ and sub/ have to exist before
        // their files are opened.
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        QCOMPARE(file.write(bytes), bytes.size());
    }

    // Valid once initTestCase() has called listen(). The options there name no port, so tests must
    // ask for it here and not assume a number.
    quint16 port() const { return m_server->port(); }

private Q_SLOTS:
    // Builds the whole site first and starts the server last, so the first request already finds
    // every file and link in place.
    void initTestCase()
    {
        QVERIFY(m_outside.isValid());
        m_site = m_outside.filePath("site");
        write("index.html", kIndex);
        write("css/app.css", "body { color: black }");
        write("ten.bin", "0123456789");
        write("empty.txt", "");
        write("data.JSON", "{\"a\": 1}");
        write("font.woff2", "wOF2");
        write("sub/page.htm", "<p>sub</p>");
        write(QStringLiteral("中文.txt"), "zh");
        // A real, readable file just outside the site. If a link to it were followed, the answer
        // would be 200 with this text, so a 404 in the link rows cannot be explained by a missing
        // target.
        QFile secret(m_outside.filePath("secret.txt"));
        QVERIFY(secret.open(QIODevice::WriteOnly));
        secret.write("secret");
        secret.close();
        QVERIFY(QFile::link(m_outside.filePath("secret.txt"), m_site + "/link-out.txt"));
        QVERIFY(QFile::link(m_outside.path(), m_site + "/dir-out"));
        // This link stays inside the site and points at a file that is served under its own name.
        // It tells a rule against links as such apart from a rule about where they lead.
        QVERIFY(QFile::link(m_site + "/ten.bin", m_site + "/link-in.bin"));

        m_server = std::make_unique<CoursewareServer>(m_site);
        // Set before listen(), so no answer can be given before there is an observer to record it.
        m_server->setRequestObserver([this](const QString &path, int status) {
            std::lock_guard lock(m_logMutex);
            m_log.append({ path, status });
        });
        CoursewareServer::Options options;
        // Short, so that idleConnectionIsDroppedWithoutHoldingOthers() sees the server close
        // silent sockets well within its own wait.
        options.connectionTimeout = std::chrono::seconds(1);
        m_server->listen(options);
        QVERIFY(m_server->port() > 0);
    }

    // The reset matters for order. m_logMutex and m_log are declared after m_server, so left to
    // the destructor they would go first while the server could still call the observer that uses
    // them.
    void cleanupTestCase() { m_server.reset(); }

    // Each row is one request and the whole answer expected for it. The values must be streamed in
    // the order of the columns, and requests() fetches them by the names given here.
    void requests_data()
    {
        QTest::addColumn<QByteArray>("method");
        QTest::addColumn<QByteArray>("target");
        QTest::addColumn<QByteArray>("range"); // a whole header line, or empty
        QTest::addColumn<int>("status");
        // An empty body written as ""_ba is compared, while a null one written as QByteArray() is
        // skipped. The rows with status 400 use the null form, so the wording of those messages is
        // left free.
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QByteArray>("type");
        // Compared in every row, so an empty value also checks that an answer with the whole file
        // names no range.
        QTest::addColumn<QByteArray>("contentRange");

        const QByteArray html = "text/html";
        const QByteArray plain = "text/plain; charset=utf-8";
        const QByteArray octets = "application/octet-stream";
        QTest::newRow("root") << "GET"_ba
                              << "/"_ba
                              << ""_ba << 200 << kIndex << html << ""_ba;
        QTest::newRow("index") << "GET"_ba
                               << "/index.html"_ba
                               << ""_ba << 200 << kIndex << html << ""_ba;
        // The extra leading slashes are dropped and do not make an empty folder name.
        QTest::newRow("many slashes") << "GET"_ba
                                      << "//index.html"_ba
                                      << ""_ba << 200 << kIndex << html << ""_ba;
        QTest::newRow("any method") << "POST"_ba
                                    << "/index.html"_ba
                                    << ""_ba << 200 << kIndex << html << ""_ba;
        QTest::newRow("query ignored") << "GET"_ba
                                       << "/css/app.css?v=3"_ba
                                       << ""_ba << 200 << "body { color: black }"_ba
                                       << "text/css"_ba
                                       << ""_ba;
        // The dots are resolved, not refused. The path becomes etc/passwd inside the site, where
        // no such file exists, hence 404. The message repeats the path as it was asked for,
        // without its first slash.
        QTest::newRow("cannot climb")
            << "GET"_ba
            << "/a/../../../etc/passwd"_ba
            << ""_ba << 404 << "404 a/../../../etc/passwd"_ba << plain << ""_ba;
        // Escapes are decoded before the path is cleaned up: %2e%2e turns into "..", which has
        // nothing to climb out of at the top and falls away, leaving index.html.
        QTest::newRow("escaped dots") << "GET"_ba
                                      << "/%2e%2e/index.html"_ba
                                      << ""_ba << 200 << kIndex << html << ""_ba;
        // Cleaning this path leaves nothing, and that is a 404. The index page is given for "/"
        // itself, not for whatever happens to end up empty.
        QTest::newRow("only dots") << "GET"_ba
                                   << "/.."_ba
                                   << ""_ba << 404 << "404 .."_ba << plain << ""_ba;
        // The escapes are the UTF-8 bytes of 中文, three for each character. The type also shows
        // that .txt is not among the known endings and gets the general binary type.
        QTest::newRow("utf-8 name") << "GET"_ba
                                    << "/%E4%B8%AD%E6%96%87.txt"_ba
                                    << ""_ba << 200 << "zh"_ba << octets << ""_ba;

        // Each byte of this file is the digit of its own offset, so the body of a range answer
        // shows exactly which bytes were sent.
        const QByteArray ten = "/ten.bin";
        QTest::newRow("whole") << "GET"_ba << ten << ""_ba << 200 << "0123456789"_ba << octets
                               << ""_ba;
        QTest::newRow("bytes=0-") << "GET"_ba << ten << "Range: bytes=0-"_ba << 206
                                  << "0123456789"_ba << octets << "bytes 0-9/10"_ba;
        // An end before the start is raised to the start, so 5-2 becomes 5-5 and one byte is sent.
        QTest::newRow("bytes=5-2") << "GET"_ba << ten << "Range: bytes=5-2"_ba << 206 << "5"_ba
                                   << octets << "bytes 5-5/10"_ba;
        // A missing start counts as 0. The 4 is then the end of the range, which is inclusive, so
        // offsets 0 to 4 give five bytes.
        QTest::newRow("bytes=-4") << "GET"_ba << ten << "Range: bytes=-4"_ba << 206 << "01234"_ba
                                  << octets << "bytes 0-4/10"_ba;
        // Several ranges become one span from the first start to the last end: 0-1 and 5-6 give
        // 0-6, seven bytes in a single body and not in several parts.
        QTest::newRow("bytes=0-1,5-6") << "GET"_ba << ten << "Range: bytes=0-1,5-6"_ba << 206
                                       << "0123456"_ba << octets << "bytes 0-6/10"_ba;
        QTest::newRow("bytes=10-") << "GET"_ba << ten << "Range: bytes=10-"_ba << 416 << ""_ba
                                   << octets << "bytes */10"_ba;
        // An end beyond the file is lowered to the last offset, 99 to 9 here. Only the start can
        // make a range impossible to satisfy.
        QTest::newRow("end past file") << "GET"_ba << ten << "Range: bytes=7-99"_ba << 206
                                       << "789"_ba << octets << "bytes 7-9/10"_ba;
        QTest::newRow("no dash") << "GET"_ba << ten << "Range: bytes=3"_ba << 206 << "3456789"_ba
                                 << octets << "bytes 3-9/10"_ba;
        QTest::newRow("name any case") << "GET"_ba << ten << "rAnGe: bytes=2-3"_ba << 206 << "23"_ba
                                       << octets << "bytes 2-3/10"_ba;
        // A range in an unknown unit is ignored and the whole file is sent with 200. The next row
        // shows that the unit is matched with its case, unlike the header name above.
        QTest::newRow("other unit") << "GET"_ba << ten << "Range: items=2-3"_ba << 200
                                    << "0123456789"_ba << octets << ""_ba;
        QTest::newRow("unit case-sensitive") << "GET"_ba << ten << "Range: Bytes=2-3"_ba << 200
                                             << "0123456789"_ba << octets << ""_ba;

        QTest::newRow("empty file") << "GET"_ba
                                    << "/empty.txt"_ba
                                    << ""_ba << 200 << ""_ba << octets << ""_ba;
        // An empty file has no offset 0, so even the widest range fails with 416, while the same
        // file without a range is a normal 200 answer of length zero.
        QTest::newRow("empty file range")
            << "GET"_ba
            << "/empty.txt"_ba
            << "Range: bytes=0-"_ba << 416 << ""_ba << octets << "bytes */0"_ba;
        QTest::newRow(".JSON") << "GET"_ba
                               << "/data.JSON"_ba
                               << ""_ba << 200 << "{\"a\": 1}"_ba
                               << "application/json"_ba
                               << ""_ba;
        QTest::newRow(".woff2") << "GET"_ba
                                << "/font.woff2"_ba
                                << ""_ba << 200 << "wOF2"_ba << octets << ""_ba;
        QTest::newRow("missing") << "GET"_ba
                                 << "/img/x.png"_ba
                                 << ""_ba << 404 << "404 img/x.png"_ba << plain << ""_ba;
        // A folder is answered like a missing file: no listing and no redirect. The next row shows
        // that the message keeps a trailing slash that cleaning the path would drop.
        QTest::newRow("folder") << "GET"_ba
                                << "/sub"_ba
                                << ""_ba << 404 << "404 sub"_ba << plain << ""_ba;
        QTest::newRow("folder/") << "GET"_ba
                                 << "/sub/"_ba
                                 << ""_ba << 404 << "404 sub/"_ba << plain << ""_ba;
        QTest::newRow("in folder") << "GET"_ba
                                   << "/sub/page.htm"_ba
                                   << ""_ba << 200 << "<p>sub</p>"_ba << html << ""_ba;

        // A percent sign needs two hex digits after it. This row and the next two break that in
        // different ways: wrong digits, one digit at the end of the target, and none at all.
        QTest::newRow("bad escape") << "GET"_ba
                                    << "/%zz.html"_ba
                                    << ""_ba << 400 << QByteArray() << plain << ""_ba;
        QTest::newRow("cut escape") << "GET"_ba
                                    << "/index.html%4"_ba
                                    << ""_ba << 400 << QByteArray() << plain << ""_ba;
        QTest::newRow("lone percent") << "GET"_ba
                                      << "/%"_ba
                                      << ""_ba << 400 << QByteArray() << plain << ""_ba;
        // The escape itself is well formed, but the byte 0xFF never occurs in UTF-8, so the
        // decoded name is refused as a bad request and not looked up.
        QTest::newRow("not utf-8") << "GET"_ba
                                   << "/%ff.txt"_ba
                                   << ""_ba << 400 << QByteArray() << plain << ""_ba;
        // A C string ends at a NUL, so a system call would see index.html while the ending still
        // read .png. The target is refused before the two views can differ.
        QTest::newRow("encoded nul") << "GET"_ba
                                     << "/index.html%00.png"_ba
                                     << ""_ba << 400 << QByteArray() << plain << ""_ba;

        QTest::newRow("link out") << "GET"_ba
                                  << "/link-out.txt"_ba
                                  << ""_ba << 404 << "404 link-out.txt"_ba << plain << ""_ba;
        // Here the link is a folder in the middle of the path and the last piece is an ordinary
        // file, so looking at the last piece alone would not be enough to refuse it.
        QTest::newRow("folder link out")
            << "GET"_ba
            << "/dir-out/secret.txt"_ba
            << ""_ba << 404 << "404 dir-out/secret.txt"_ba << plain << ""_ba;
        QTest::newRow("link in") << "GET"_ba
                                 << "/link-in.bin"_ba
                                 << ""_ba << 404 << "404 link-in.bin"_ba << plain << ""_ba;
    }

    // Opens a new connection for each row, so no row depends on what an earlier answer left on the
    // wire.
    void requests()
    {
        QFETCH(QByteArray, method);
        QFETCH(QByteArray, target);
        QFETCH(QByteArray, range);
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(QByteArray, type);
        QFETCH(QByteArray, contentRange);

        WireConnection http(port());
        QVERIFY(http.isConnected());
        const auto reply = http.request(method, target,
                                        range.isEmpty() ? QList<QByteArray> {} : QList { range });
        QVERIFY(reply);
        QCOMPARE(reply->status, status);
        // Tests for null and not for empty, because the rows for an empty file and for 416 do
        // expect a body of no bytes.
        if (!body.isNull())
            QCOMPARE(reply->body, body);
        QCOMPARE(reply->header("content-type"), type);
        QCOMPARE(reply->header("content-range"), contentRange);
        // Holds for every row, error answers included. On a connection that stays open, a wrong
        // length would make the client misread where the next answer starts.
        QCOMPARE(reply->header("content-length").toLongLong(), reply->body.size());
        // Asked of the answers that concern a file which was found, 416 among them. The 400 and
        // 404 rows make no claim about this header.
        if (status == 200 || status == 206 || status == 416)
            QCOMPARE(reply->header("accept-ranges"), "bytes"_ba);
    }

    // Sent by hand, with just the head read back, because the answer announces ten bytes that
    // never follow. The length is the one a GET would have.
    void headAnswersWithoutBody()
    {
        WireConnection http(port());
        http.send("HEAD /ten.bin HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n");
        const auto head = http.readHead();
        QVERIFY(head);
        QCOMPARE(head->status, 200);
        QCOMPARE(head->header("content-length"), "10"_ba);
        // The next answer on the same connection starts right away: no body
        // bytes of the HEAD were left in between.
        const auto next = http.request("GET", "/ten.bin", { "Range: bytes=1-1" });
        QVERIFY(next);
        QCOMPARE(next->status, 206);
        QCOMPARE(next->body, "1"_ba);
    }

    // The log is compared right after the second answer, without a wait, so this relies on the
    // server calling the observer before the client has the complete answer.
    void observerSeesEveryAnswer()
    {
        {
            // This lock has to be released before the requests below. The observer takes the same
            // mutex, and holding it here would stall the server in the middle of an answer.
            std::lock_guard lock(m_logMutex);
            m_log.clear();
        }
        WireConnection http(port());
        QVERIFY(http.request("GET", "/img/x.png"));
        QVERIFY(http.request("GET", "/"));
        std::lock_guard lock(m_logMutex);
        // Paths are logged without the leading slash, and "/" is logged as the file that was
        // really sent, index.html.
        const QList<QPair<QString, int>> expected { { "img/x.png", 404 }, { "index.html", 200 } };
        QCOMPARE(m_log, expected);
    }

    void keepAliveServesManyOnOneConnection()
    {
        WireConnection http(port());
        for (int i = 0; i < 20; ++i) {
            // The start runs through 0 to 9 twice. For i = 13 the request is bytes=3- and the body
            // "3456789", so an answer that belonged to the request before would be noticed.
            const auto reply = http.request("GET", "/ten.bin",
                                            { "Range: bytes=" + QByteArray::number(i % 10) + "-" });
            QVERIFY(reply);
            QCOMPARE(reply->status, 206);
            QCOMPARE(reply->body, QByteArray("0123456789").mid(i % 10));
            QVERIFY(http.isConnected());
        }
    }

    // Asks for three files in turn, 40 times each, through one manager that keeps several
    // connections open. Differing bodies make a mix-up between connections visible.
    void parallelKeepAliveRequests()
    {
        QNetworkAccessManager manager;
        const int total = 120;
        int done = 0;
        int good = 0;
        const QList<QPair<QString, QByteArray>> files { { "/index.html", kIndex },
                                                        { "/ten.bin", "0123456789" },
                                                        { "/css/app.css",
                                                          "body { color: black }" } };
        for (int i = 0; i < total; ++i) {
            const auto &[path, expected] = files.at(i % files.size());
            QNetworkReply *reply = manager.get(QNetworkRequest(
                QUrl(QStringLiteral("http://127.0.0.1:%1%2").arg(port()).arg(path))));
            // The handler runs on this thread, while the wait below spins the event loop, so the
            // two counters need no lock. The expected body is copied because its name ends with
            // the loop pass.
            connect(reply, &QNetworkReply::finished, this, [reply, expected, &done, &good] {
                ++done;
                if (reply->error() == QNetworkReply::NoError && reply->readAll() == expected)
                    ++good;
                // The reply is the sender of the signal being handled, so it must not be deleted
                // before the handler returns.
                reply->deleteLater();
            });
        }
        // Counts failed replies too. A bad answer therefore ends the wait normally and shows up in
        // the next comparison, not as a timeout.
        QTRY_COMPARE_WITH_TIMEOUT(done, total, 30000);
        QCOMPARE(good, total);
    }

    void idleConnectionIsDroppedWithoutHoldingOthers()
    {
        QTcpSocket idle;
        idle.connectToHost(QHostAddress::LocalHost, port());
        QVERIFY(idle.waitForConnected(5000));
        // A half-sent request as well: the server must not wait on it either.
        QTcpSocket halfway;
        halfway.connectToHost(QHostAddress::LocalHost, port());
        QVERIFY(halfway.waitForConnected(5000));
        halfway.write("GET /index.html HTTP/1.1\r\nHost: 127");
        QVERIFY(halfway.waitForBytesWritten(5000));

        // The answer has to arrive while both silent sockets are still connected, so neither of
        // them may occupy the server.
        WireConnection other(port());
        const auto reply = other.request("GET", "/ten.bin");
        QVERIFY(reply);
        QCOMPARE(reply->status, 200);

        // The server closes both silent connections after its timeout.
        QTRY_COMPARE_WITH_TIMEOUT(idle.state(), QAbstractSocket::UnconnectedState, 20000);
        // The wait runs the event loop, which is what lets a QTcpSocket notice that the other side
        // has closed.
        QTRY_COMPARE_WITH_TIMEOUT(halfway.state(), QAbstractSocket::UnconnectedState, 20000);
    }

    void manyOpenSocketsLeaveItAnswering()
    {
        const int idleCount = 1100;
        // This process holds both ends of every connection.
        QVERIFY(OrvyTest::ensureOpenFiles(2 * idleCount + 256));
        // A server of its own with default options, since the shared one would drop these
        // connections after one second of silence. The test relies on the default limit being
        // above the number opened here.
        CoursewareServer server(m_site);
        server.listen();
        std::vector<std::unique_ptr<WireConnection>> idle;
        idle.reserve(idleCount);
        for (int i = 0; i < idleCount; ++i) {
            idle.push_back(std::make_unique<WireConnection>(server.port()));
            QVERIFY2(idle.back()->isConnected(),
                     qPrintable(QStringLiteral("connection %1 failed").arg(i)));
        }
        WireConnection other(server.port());
        const auto reply = other.request("GET", "/ten.bin");
        QVERIFY2(reply, "no answer with the other connections open");
        QCOMPARE(reply->status, 200);
        // The ones opened first are still served too, none was dropped to make room.
        for (int i = 0; i < idleCount; i += 100) {
            // Every hundredth connection is tried, from 0 to 1000, eleven in all. Each has been
            // silent since it was opened, and each must still carry a request.
            const auto again = idle[size_t(i)]->request("GET", "/ten.bin", { "Range: bytes=9-" });
            QVERIFY2(again, qPrintable(QStringLiteral("connection %1 got no answer").arg(i)));
            QCOMPARE(again->body, "9"_ba);
        }
    }

    void connectionPastTheLimitIsClosedAtOnce()
    {
        CoursewareServer server(m_site);
        CoursewareServer::Options options;
        options.connectionLimit = 4;
        options.connectionTimeout = std::chrono::seconds(120);
        server.listen(options);
        std::vector<std::unique_ptr<WireConnection>> held;
        for (int i = 0; i < 4; ++i) {
            held.push_back(std::make_unique<WireConnection>(server.port()));
            // Answered, so the server has surely taken this connection in.
            QVERIFY(held.back()->request("GET", "/ten.bin"));
        }
        // The idle timeout is two minutes away: a close now comes from the limit.
        QTcpSocket extra;
        extra.connectToHost(QHostAddress::LocalHost, server.port());
        QTRY_COMPARE_WITH_TIMEOUT(extra.state(), QAbstractSocket::UnconnectedState, 10000);
        for (const auto &http : held)
            QVERIFY(http->isConnected());

        // A place freed is a place to take.
        held.front().reset();
        // The server learns of the closed connection in its own time, so an early attempt may
        // itself be turned away. No reply then means "not yet", and the short timeout leaves room
        // for another attempt.
        const auto served = [&] {
            WireConnection next(server.port(), 2s);
            const auto reply = next.request("GET", "/ten.bin");
            return reply && reply->status == 200;
        };
        // Each attempt takes a place while it lasts, so the first success ends the wait.
        QVERIFY(QTest::qWaitFor(served, 10000));
    }

    // The port is noted before the stop, and the first client has been answered and closed by
    // then. That rules out a port that never worked as the reason for the refusal.
    void stopRefusesNewConnections()
    {
        CoursewareServer server(m_site);
        server.listen();
        const quint16 stoppedPort = server.port();
        {
            WireConnection before(stoppedPort);
            QVERIFY(before.request("GET", "/ten.bin"));
        }
        server.stop();
        QVERIFY(!server.isListening());
        QTcpSocket after;
        after.connectToHost(QHostAddress::LocalHost, stoppedPort);
        QVERIFY(!after.waitForConnected(5000));
    }

    void stopLetsAnAnswerUnderWayFinish()
    {
        QTemporaryDir dir;
        QFile big(dir.filePath("big.bin"));
        QVERIFY(big.open(QIODevice::WriteOnly));
        // 64 MiB, which is 67108864 bytes and far more than socket buffers normally hold on
        // loopback. The server therefore still has most of the body to send when the stop begins.
        const qint64 size = 64 << 20;
        QVERIFY(big.resize(size));
        big.close();
        // Shared, so the stopping thread holds its own reference and the server cannot be
        // destroyed while stop() is running in it.
        auto server = std::make_shared<CoursewareServer>(dir.path());
        server->listen();
        WireConnection http(server->port());
        http.send("GET /big.bin HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n");
        const auto head = http.readHead();
        QVERIFY(head);
        QCOMPARE(head->status, 200);
        // The stop runs elsewhere while the body is still being read here.
        std::thread stopper([server] { server->stop(); });
        QCOMPARE(http.drainBody(size), size);
        // The join comes before the last check, because stop() may still be returning after the
        // final byte has arrived here.
        stopper.join();
        QVERIFY(!server->isListening());
    }

    // Server and client live in one process, so a broken-pipe signal left unhandled while sending
    // would end the whole test program, not just one answer.
    void clientLeavingMidStreamHarmsNothing()
    {
        QTemporaryDir dir;
        QFile big(dir.filePath("big.bin"));
        QVERIFY(big.open(QIODevice::WriteOnly));
        QVERIFY(big.resize(64 << 20));
        big.close();
        CoursewareServer server(dir.path());
        server.listen();
        {
            WireConnection leaving(server.port());
            leaving.send("GET /big.bin HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n");
            QVERIFY(leaving.readHead());
            // Reading 1 MiB of the 64 proves that the body is already flowing, so the abort falls
            // in the middle of it and not before it starts.
            QCOMPARE(leaving.drainBody(1 << 20), qint64(1 << 20));
            leaving.abort(); // gone with most of the body unsent
        }
        WireConnection next(server.port());
        const auto reply = next.request("GET", "/big.bin", { "Range: bytes=0-3" });
        QVERIFY(reply);
        QCOMPARE(reply->status, 206);
        // The file was only resized and never written, so it reads as zero bytes throughout.
        QCOMPARE(reply->body, QByteArray(4, '\0'));
    }

    // A FIFO in the copy would hold the server's only thread in open() until
    // something wrote to it; it is refused at once, like a folder, and the
    // server goes on answering.
    void fifoIsRefusedWithoutBlocking()
    {
        QTemporaryDir dir;
        QFile page(dir.filePath("index.html"));
        QVERIFY(page.open(QIODevice::WriteOnly));
        page.write("<p>ok</p>");
        page.close();
        const QByteArray fifo = QFile::encodeName(dir.filePath("pipe.html"));
        QCOMPARE(::mkfifo(fifo.constData(), 0600), 0);
        CoursewareServer server(dir.path());
        server.listen();
        // Should the server wait on the FIFO after all, a writer appearing
        // lets it go, so the failure cannot hang the test program.
        const auto release = qScopeGuard([&fifo] {
            // Opening a FIFO for writing without blocking fails at once when nobody is reading, so
            // after a correct refusal this does nothing. The guard is declared after the server
            // and so runs before its destructor, which could otherwise wait for a thread stuck in
            // open().
            const int writer = ::open(fifo.constData(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
            if (writer >= 0)
                ::close(writer);
        });

        WireConnection http(server.port(), 5s);
        const auto refused = http.request("GET", "/pipe.html");
        QVERIFY(refused);
        QCOMPARE(refused->status, 404);
        // A second connection shows that the server's thread is free again and not just that the
        // first answer got out.
        WireConnection next(server.port(), 5s);
        const auto reply = next.request("GET", "/index.html");
        QVERIFY(reply);
        QCOMPARE(reply->status, 200);
        QCOMPARE(reply->body, "<p>ok</p>"_ba);
    }

    void largeFileStreamsWithFlatMemory()
    {
        QTemporaryDir dir;
        const qint64 size = 200ll << 20;
        const qint64 markAt = 150ll << 20;
        QFile big(dir.filePath("video.mp4"));
        QVERIFY(big.open(QIODevice::WriteOnly));
        // Sparse: fast to make, and no page-cache pressure from the fixture.
        QVERIFY(big.resize(size));
        // The mark is written at offset 157286400, with zeros before and after it. A range cut at
        // a wrong offset would return zeros in place of the four letters.
        QVERIFY(big.seek(markAt));
        big.write("MARK");
        big.close();
        CoursewareServer server(dir.path());
        server.listen();

        // Peak resident memory is reset, so the peak below is this stream's.
        QFile clearRefs("/proc/self/clear_refs");
        // Writing 5 to this file sets the recorded peak back to the current resident size. Where
        // the kernel does not allow it, the figure would include earlier tests, so the test is
        // skipped.
        if (!clearRefs.open(QIODevice::WriteOnly) || clearRefs.write("5") != 1)
            QSKIP("this kernel cannot reset the peak resident size");
        // QFile buffers small writes, so closing is what surely hands the value to the kernel. The
        // starting size is read after that.
        clearRefs.close();
        const qint64 before = residentKiB("VmRSS:");

        WireConnection http(server.port());
        http.send("GET /video.mp4 HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n");
        const auto head = http.readHead();
        QVERIFY(head);
        QCOMPARE(head->status, 200);
        QCOMPARE(head->header("content-type"), "video/mp4"_ba);
        QCOMPARE(head->header("content-length").toLongLong(), size);
        QCOMPARE(http.drainBody(size), size);

        // The highest size since the reset, less the size at the reset. The limit below is a
        // twentieth of the file: 200 MiB / 20 is 10 MiB, or 10240 KiB.
        const qint64 growthKiB = residentKiB("VmHWM:") - before;
        qInfo("peak resident size grew by %lld KiB while streaming %lld MiB", growthKiB,
              size >> 20);
        // Streaming from the descriptor: the peak grows by a sliver of the
        // file (buffers of the client and the server), nowhere near its size.
        // Under AddressSanitizer freed buffers wait in its quarantine, so the
        // figure says nothing there: it is checked in the plain build only.
#ifndef ORVY_SANITIZED_BUILD
        QVERIFY2(growthKiB * 1024 < size / 20,
                 qPrintable(QStringLiteral("peak grew by %1 KiB for a %2 MiB file")
                                .arg(growthKiB)
                                .arg(size >> 20)));
#endif

        // A range deep inside the file is sent from that offset.
        const auto mark = http.request("GET", "/video.mp4",
                                       { "Range: bytes=" + QByteArray::number(markAt) + "-"
                                         + QByteArray::number(markAt + 3) });
        QVERIFY(mark);
        QCOMPARE(mark->status, 206);
        QCOMPARE(mark->body, "MARK"_ba);
    }

    void normalize_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("normalized");
        QTest::newRow("plain") << "css/app.css"
                               << "css/app.css";
        // Pieces are handled from left to right: "." is dropped, ".." takes back the "b" before
        // it, and "a" and "c" remain.
        QTest::newRow("dots") << "a/./b/../c"
                              << "a/c";
        // The first ".." removes "a". The other two find nothing left to remove and are ignored,
        // so the result always stays relative to the site.
        QTest::newRow("climb") << "a/../../../etc/passwd"
                               << "etc/passwd";
        QTest::newRow("empty pieces") << "a//b/"
                                      << "a/b";
        QTest::newRow("nothing left") << "../.."
                                      << "";
        // Only a piece that is exactly "." or ".." is special. Dots at the start of a longer name
        // belong to the name.
        QTest::newRow("dotted name kept") << "...x/..y"
                                          << "...x/..y";
    }
    void normalize()
    {
        QFETCH(QString, path);
        QFETCH(QString, normalized);
        QCOMPARE(CoursewarePaths::normalize(path), normalized);
    }

    void mimeOf_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QByteArray>("type");
        // The ending is whatever follows the last dot, compared without case. "js.d/png" therefore
        // has the ending "d/png", which is unknown, while "html" has no dot and counts as an
        // ending as a whole.
        const QList<QPair<QString, QByteArray>> table {
            { "a.html", "text/html" },
            { "a.HTM", "text/html" },
            { "a.css", "text/css" },
            { "a.js", "text/javascript" },
            { "a.json", "application/json" },
            { "a.png", "image/png" },
            { "a.jpg", "image/jpeg" },
            { "a.jpeg", "image/jpeg" },
            { "a.gif", "image/gif" },
            { "a.svg", "image/svg+xml" },
            { "a.mp4", "video/mp4" },
            { "a.webm", "video/webm" },
            { "a.ico", "image/x-icon" },
            { "a.woff2", "application/octet-stream" },
            // The last dot of the whole path counts, not only of the file name.
            { "v1.5/readme", "application/octet-stream" },
            { "js.d/png", "application/octet-stream" },
            { "html", "text/html" },
        };
        for (const auto &[path, type] : table)
            QTest::newRow(qPrintable(path)) << path << type;
    }
    void mimeOf()
    {
        QFETCH(QString, path);
        QFETCH(QByteArray, type);
        QCOMPARE(CoursewarePaths::mimeOf(path), type);
    }

    // The copy is a new folder directly inside the system's temporary folder, and the caller has
    // to remove it. The guard does so even when a check below returns early.
    void extractCopiesTheCarriedSite()
    {
        const QString copy = CoursewareAssets::extractAssets(":/fixture-site");
        const auto removeCopy = qScopeGuard([&] { QDir(copy).removeRecursively(); });
        QVERIFY(QFileInfo(copy).fileName().startsWith("orvy-courseware-"));
        QCOMPARE(QFileInfo(copy).absolutePath(), QFileInfo(QDir::tempPath()).absoluteFilePath());
        QStringList copied;
        QDirIterator it(copy, QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext())
            copied << QDir(copy).relativeFilePath(it.next());
        // QDirIterator promises no order, so the names are sorted before they are compared with
        // the list.
        copied.sort();
        QCOMPARE(copied, (QStringList { "css/site.css", "index.html", "js/site.js" }));
        QFile source(":/fixture-site/js/site.js");
        QFile target(copy + "/js/site.js");
        QVERIFY(source.open(QIODevice::ReadOnly) && target.open(QIODevice::ReadOnly));
        QCOMPARE(target.readAll(), source.readAll());
    }

    void extractFailureIsReported_data()
    {
        QTest::addColumn<QString>("tmpdir");
        QTest::addColumn<QString>("says");
        // /proc exists but no folder can be made in it, not even by root.
        QTest::newRow("cannot create") << "/proc"
                                       << "cannot create a temporary folder";
        QTest::newRow("missing") << "/no/such/folder"
                                 << "no temporary folder";
    }
    void extractFailureIsReported()
    {
        QFETCH(QString, tmpdir);
        QFETCH(QString, says);
        // On Unix QDir::tempPath() takes its value from TMPDIR, so this steers where the copy
        // would be made without touching the real temporary folder.
        const OrvyTest::ScopedEnv tmpdirEnv("TMPDIR", tmpdir.toUtf8());
        try {
            CoursewareAssets::extractAssets(":/fixture-site");
            QFAIL("the copy was made");
        } catch (const CoursewareError &failure) {
            // The rows give just a part of the message, so a path or a system error may stand
            // around it.
            QVERIFY2(failure.text().contains(says), qPrintable(failure.text()));
        }
    }

private:
    // Reads one figure from the kernel's report on this process. The field is passed with its
    // colon: for "VmRSS:   5120 kB" the rest is trimmed to "5120 kB", split at the space, and 5120
    // is returned. A missing file or field gives -1.
    static qint64 residentKiB(const QByteArray &field)
    {
        QFile status("/proc/self/status");
        if (!status.open(QIODevice::ReadOnly))
            return -1;
        for (const QByteArray &line : status.readAll().split('\n')) {
            if (line.startsWith(field))
                return line.mid(field.size()).trimmed().split(' ').first().toLongLong();
        }
        return -1;
    }
};

const QByteArray TestCoursewareServer::kIndex = "<!doctype html><title>site</title>";

// Starts a QCoreApplication, so the sockets and timed waits have an event loop but no display is
// needed.
QTEST_GUILESS_MAIN(TestCoursewareServer)
#include "test_courseware_server.moc"
