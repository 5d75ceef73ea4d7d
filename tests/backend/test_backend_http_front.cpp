// The backend's HTTP front against the real program: what it refuses from the
// headers alone, how it treats connections (many, idle, closing), and that a
// route that waits holds up nobody else.
#include "support/backend_process.h"
#include "support/file_http_server.h"
#include "support/model_source_fixture.h"
#include "support/open_files.h"
#include "support/wire_connection.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <QTest>

#include <qcoro/qcorotask.h>

#include <sys/resource.h>
#include <sys/stat.h>

#include <memory>
#include <vector>

using namespace orvy;

using namespace std::chrono_literals;

namespace {

// A preview far larger than any real picture, so that a copy of it in the
// backend's memory could not hide in the noise.
constexpr qint64 kLargePreviewBytes = 192ll << 20;
// If each reply held its own copy of the preview, four of them would take 768 MiB, far above the
// growth the test allows.
constexpr int kPreviewReaders = 4;

// The soft open-file limit of a stock Debian desktop session, which the backend
// has to live with when a user starts it.
constexpr rlim_t kDesktopOpenFiles = 1024;
// This is more than kDesktopOpenFiles, so a backend that stayed at a soft limit of 1024 could not
// hold one descriptor for each of these connections.
constexpr int kIdleConnections = 1100;

// Resident memory of a process, in KiB, or -1.
qint64 residentKiB(qint64 pid)
{
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    // The line has the form "VmRSS:", blanks, a number and "kB". Dropping the six characters of
    // the label and trimming leaves the number first, so splitting at the space yields it.
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').first().toLongLong();
    }
    return -1;
}

// The ids "fast" and "slow" are what the tests later name in the sourceId query of
// /api/remote/models, so the two must be changed together.
QJsonObject httpSourceSettings(const QString &fastUrl, const QString &slowUrl)
{
    const auto source = [](const char *id, const QString &url) {
        return QJsonObject { { QStringLiteral("id"), QString::fromLatin1(id) },
                             { QStringLiteral("url"), url } };
    };
    return QJsonObject { { QStringLiteral("sources"),
                           QJsonArray { source("fast", fastUrl), source("slow", slowUrl) } },
                         { QStringLiteral("language"), QStringLiteral("en") } };
}

} // namespace

// The tests share one backend and one file server, both made in initTestCase, and Qt Test runs the
// slots in the order they are declared. A test that changes the backend's state is therefore felt
// by those after it, and stopsCleanlyWithARouteWaiting, which ends the shared backend, has to stay
// last. idleConnectionsAreClosed starts a backend of its own because it needs another timeout.
class TestBackendHttpFront : public QObject
{
    Q_OBJECT

    QTemporaryDir m_sourceDir;
    // Members are destroyed in reverse order, so the backend goes first, then the server it reads
    // from, and the directory behind that server last.
    std::unique_ptr<FileHttpServer> m_source;
    std::unique_ptr<BackendProcess> m_backend;

    // The port is read from the backend on each call, so this is of use only once m_backend has
    // started. The line carries its own CRLF, and a request still needs an empty line after its
    // last header.
    QByteArray hostLine() const
    {
        return "Host: 127.0.0.1:" + QByteArray::number(m_backend->port()) + "\r\n";
    }
    QByteArray tokenLine() const { return "X-ORVY-UI-Token: " + m_backend->token() + "\r\n"; }

    // GET /api/health on a connection of its own.
    int healthStatus() const
    {
        // Zero stands for no connection, a failed send or no reply. It is no HTTP status, so a
        // comparison with 200 fails in each of these cases. The fresh connection matters: it shows
        // that the backend still takes new clients, not merely that an old connection works.
        WireConnection connection(m_backend->port());
        if (!connection.isConnected()
            || !connection.send("GET /api/health HTTP/1.1\r\n" + hostLine() + tokenLine() + "\r\n"))
            return 0;
        const auto reply = connection.readReply();
        return reply ? reply->status : 0;
    }

private Q_SLOTS:
    // The order counts here: the source server must be running before its base URL can go into the
    // settings, and the settings and the child setup must be in place before the backend starts.
    void initTestCase()
    {
        QVERIFY(m_sourceDir.isValid());
        // Two sources served over HTTP: one answers, the other sends headers and
        // then nothing, so a route reading it waits as long as the test likes.
        for (const char *name : { "fast", "slow" }) {
            QDir().mkpath(m_sourceDir.filePath(QString::fromLatin1(name)));
            QFile index(
                m_sourceDir.filePath(QString::fromLatin1(name) + QStringLiteral("/index.json")));
            QVERIFY(index.open(QIODevice::WriteOnly));
            index.write("{\"models\": []}");
        }
        m_source = std::make_unique<FileHttpServer>(m_sourceDir.path());
        QVERIFY(m_source->start());
        // The stall is set before the backend exists, so none of its reads from the slow source
        // can complete by being early.
        m_source->stallAfter(QStringLiteral("/slow/index.json"), 0);

        m_backend = std::make_unique<BackendProcess>();
        m_backend->writeSettings(httpSourceSettings(m_source->baseUrl() + QStringLiteral("/fast"),
                                                    m_source->baseUrl() + QStringLiteral("/slow")));
        m_backend->setChildSetup([] {
            rlimit limit {};
            // Only the soft limit is lowered. The hard limit is written back as it was read, so
            // the process may still raise its soft limit up to it. A limit already at or below
            // 1024 is left alone, while an unlimited one compares as larger and is lowered.
            if (::getrlimit(RLIMIT_NOFILE, &limit) == 0 && limit.rlim_cur > kDesktopOpenFiles) {
                limit.rlim_cur = kDesktopOpenFiles;
                ::setrlimit(RLIMIT_NOFILE, &limit);
            }
        });
        QVERIFY(m_backend->start());
        // Asking once here proves port, Host and token together, so a broken setup shows up before
        // any test relies on them.
        QCOMPARE(healthStatus(), 200);
    }

    void announcedHugeBodyIsRefusedFromTheHeaders_data()
    {
        QTest::addColumn<QByteArray>("credentials"); // token, none, foreignHost
        QTest::addColumn<int>("status");
        QTest::newRow("no token") << QByteArray("none") << 401;
        // This row still sends the right token, so the 403 can come only from the Host. The row
        // above is the reverse: a good Host and no token.
        QTest::newRow("foreign Host") << QByteArray("foreignHost") << 403;
        QTest::newRow("with token, too large") << QByteArray("token") << 413;
    }

    void announcedHugeBodyIsRefusedFromTheHeaders()
    {
        QFETCH(QByteArray, credentials);
        QFETCH(int, status);
        const qint64 pid = m_backend->processId();
        const qint64 residentBefore = residentKiB(pid);
        QVERIFY(residentBefore > 0);

        WireConnection connection(m_backend->port());
        QVERIFY(connection.isConnected());
        QByteArray head = "POST /api/settings HTTP/1.1\r\n";
        head
            += credentials == "foreignHost" ? QByteArray("Host: attacker.example\r\n") : hostLine();
        if (credentials != "none")
            head += tokenLine();
        // 5000000000 does not fit in 32 bits; cut down to them it would read as 705032704. The
        // empty line ends the head, and no byte of the body follows until the reply has been read.
        head += "Content-Type: application/json\r\nContent-Length: 5000000000\r\n\r\n";
        QVERIFY(connection.send(head));

        // The answer comes while the body is still held back: it was decided
        // from the headers.
        const auto reply = connection.readReply();
        QVERIFY2(reply, "no answer before the body");
        QCOMPARE(reply->status, status);
        QVERIFY(reply->body.size() < 512);
        QVERIFY(
            !QJsonDocument::fromJson(reply->body)[QStringLiteral("message")].toString().isEmpty());
        // The announced body was never read, so the server could not tell where a next request
        // would begin on this connection. It has to close it.
        QVERIFY(connection.waitForClose(10s));

        // Whatever the client sends now is not kept.
        const qint64 pushed = connection.push(64ll << 20);
        const qint64 growthKiB = residentKiB(pid) - residentBefore;
        // Had the backend kept the 64 MiB, it would have grown by about 65536 KiB, four times the
        // 16384 KiB allowed here. The allowance covers ordinary changes in its memory.
        QVERIFY2(growthKiB < 16 * 1024,
                 qPrintable(QStringLiteral("grew by %1 KiB after %2 bytes were pushed")
                                .arg(growthKiB)
                                .arg(pushed)));
        QCOMPARE(healthStatus(), 200);
    }

    // A chunked request announces no length, so unlike in the test above the headers alone cannot
    // show that the body is too large. The backend has to count while it reads.
    void bodyPastTheCapIsRefusedAsItArrives()
    {
        const qint64 pid = m_backend->processId();
        const qint64 residentBefore = residentKiB(pid);
        WireConnection connection(m_backend->port());
        QVERIFY(connection.isConnected());
        QVERIFY(connection.send(
            "POST /api/settings HTTP/1.1\r\n" + hostLine() + tokenLine()
            + "Content-Type: application/json\r\nTransfer-Encoding: chunked\r\n\r\n"));
        // Chunks of 16 KiB until the server stops taking them: far past the
        // 64 KiB cap, but bounded.
        const QByteArray chunk = "4000\r\n" + QByteArray(16 * 1024, ' ') + "\r\n";
        // Hexadecimal 4000 is 16384, the size of one chunk's data. Four chunks make exactly 64 KiB
        // and the fifth goes past the cap. The counter includes the framing, 16392 bytes a chunk,
        // so the loop ends after 2048 chunks at the latest.
        qint64 sent = 0;
        while (sent < (32ll << 20) && connection.send(chunk))
            sent += chunk.size();
        // Bytes accepted by send may still sit in socket buffers on either side, so the count can
        // run well past 64 KiB even when the server stopped reading in time. That is why the bound
        // is so much wider than the cap.
        QVERIFY2(sent < (32ll << 20), "the server read 32 MiB of a body capped at 64 KiB");
        // Refused: a 413 if the server could still answer, else the connection
        // is simply gone; never a reply from the route.
        const auto reply = connection.readReply();
        // A server that closes while unread data is waiting may reset the connection, and the
        // client can then lose a 413 that was already sent. A missing reply is therefore accepted,
        // but a different status is not.
        if (reply)
            QCOMPARE(reply->status, 413);
        QVERIFY(connection.waitForClose(10s));
        QVERIFY(residentKiB(pid) - residentBefore < 16 * 1024);
        QCOMPARE(healthStatus(), 200);
    }

    void connectionEndsAsTheClientAsks_data()
    {
        QTest::addColumn<QByteArray>("version");
        QTest::addColumn<QByteArray>("connectionHeader");
        QTest::addColumn<bool>("closed");
        QTest::newRow("HTTP/1.0") << QByteArray("HTTP/1.0") << QByteArray() << true;
        QTest::newRow("HTTP/1.1, Connection: close")
            << QByteArray("HTTP/1.1") << QByteArray("Connection: close\r\n") << true;
        // No Connection header is sent in this row: a connection stays open by default in
        // HTTP/1.1, whereas in HTTP/1.0 it ends after the reply unless the client asks otherwise.
        QTest::newRow("HTTP/1.1, keep-alive") << QByteArray("HTTP/1.1") << QByteArray() << false;
    }

    void connectionEndsAsTheClientAsks()
    {
        QFETCH(QByteArray, version);
        QFETCH(QByteArray, connectionHeader);
        QFETCH(bool, closed);
        WireConnection connection(m_backend->port());
        QVERIFY(connection.isConnected());
        QVERIFY(connection.send("GET /api/health " + version + "\r\n" + hostLine() + tokenLine()
                                + connectionHeader + "\r\n"));
        const auto reply = connection.readReply();
        QVERIFY(reply);
        QCOMPARE(reply->status, 200);
        if (closed) {
            QVERIFY(connection.waitForClose(10s));
        } else {
            // Still open: the next request on it is answered.
            QVERIFY(connection.send("GET /api/health HTTP/1.1\r\n" + hostLine() + tokenLine()
                                    + "\r\n"));
            // A status of 200 here also shows that the first reply ended where its framing said,
            // since leftover bytes would be read as the start of this one.
            const auto again = connection.readReply();
            QVERIFY(again);
            QCOMPARE(again->status, 200);
        }
    }

    void hostSurvivesManyHeaders_data()
    {
        QTest::addColumn<int>("fillers");
        QTest::addColumn<bool>("hostFirst");
        QTest::addColumn<bool>("foreignHost");
        QTest::addColumn<int>("status");
        QTest::newRow("120 headers, Host last") << 120 << false << false << 200;
        QTest::newRow("120 headers, Host first") << 120 << true << false << 200;
        QTest::newRow("300 headers, Host last") << 300 << false << false << 200;
        // This row guards the others: if a Host behind many headers were dropped and its absence
        // tolerated, they could still give 200, but this one would not give 403.
        QTest::newRow("120 headers, foreign Host last") << 120 << false << true << 403;
    }

    void hostSurvivesManyHeaders()
    {
        QFETCH(int, fillers);
        QFETCH(bool, hostFirst);
        QFETCH(bool, foreignHost);
        QFETCH(int, status);
        const QByteArray host = foreignHost ? QByteArray("Host: attacker.example\r\n") : hostLine();
        QByteArray head = "GET /api/health HTTP/1.1\r\n" + tokenLine();
        if (hostFirst)
            head += host;
        // The number in each name keeps the fillers distinct, so they are separate headers and not
        // repeats of one. The last of 300 is "X-Filler-299: 2367781".
        for (int i = 0; i < fillers; ++i)
            head += "X-Filler-" + QByteArray::number(i) + ": " + QByteArray::number(i * 7919)
                + "\r\n";
        if (!hostFirst)
            head += host;
        WireConnection connection(m_backend->port());
        QVERIFY(connection.isConnected());
        QVERIFY(connection.send(head + "\r\n"));
        const auto reply = connection.readReply();
        QVERIFY(reply);
        QCOMPARE(reply->status, status);
    }

    void manyIdleConnectionsLeaveTheBackendReachable()
    {
        // This process holds both the idle connections and the one that asks.
        QVERIFY(OrvyTest::ensureOpenFiles(kIdleConnections + 256));
        // The vector keeps the connections open until the test returns. Destroying an element
        // earlier would lower the number the backend has to hold at once.
        std::vector<std::unique_ptr<WireConnection>> idle;
        idle.reserve(kIdleConnections);
        for (int i = 0; i < kIdleConnections; ++i) {
            idle.push_back(std::make_unique<WireConnection>(m_backend->port()));
            QVERIFY2(idle.back()->isConnected(),
                     qPrintable(QStringLiteral("connection %1 failed").arg(i)));
        }
        // A connect can succeed from the kernel's listen queue before the backend has accepted
        // anything, so the loop above proves little by itself. This reply shows that the backend
        // still gets round to a newcomer behind 1100 silent connections.
        QCOMPARE(healthStatus(), 200);
        // Half of them ask something too, and all are answered.
        for (int i = 0; i < kIdleConnections; i += 2)
            QVERIFY(idle[size_t(i)]->send("GET /api/health HTTP/1.1\r\n" + hostLine() + tokenLine()
                                          + "\r\n"));
        // The replies are read only after all 550 requests have been sent, so the requests are
        // outstanding together and not served one by one.
        for (int i = 0; i < kIdleConnections; i += 2) {
            const auto reply = idle[size_t(i)]->readReply();
            QVERIFY2(reply, qPrintable(QStringLiteral("connection %1 got no answer").arg(i)));
            QCOMPARE(reply->status, 200);
        }
    }

    void refusedFromTheHeadersWithOneAnswer_data()
    {
        QTest::addColumn<QByteArray>("head"); // after the request line and the token
        QTest::addColumn<int>("status");
        QTest::addColumn<bool>("answeredByTheLibrary");
        // The rows send the right token and leave out the port, so what is refused is the framing
        // or the repeated Host, not a missing credential.
        const QByteArray host = "Host: 127.0.0.1\r\n";
        const QByteArray foreign = "Host: attacker.example\r\n";
        QTest::newRow("two loopback Hosts") << host + "Host: localhost\r\n" << 400 << false;
        // Both orders are tried because a check that looked only at the first Host would let this
        // row through, and one that looked only at the last would let the next row through.
        QTest::newRow("loopback Host, then a foreign one") << host + foreign << 400 << false;
        QTest::newRow("foreign Host, then a loopback one") << foreign + host << 400 << false;
        // The two lengths disagree on where the body ends, 0 or 5 bytes after the head, so neither
        // may be picked.
        QTest::newRow("two Content-Lengths") << host + "Content-Length: 0\r\nContent-Length: 5\r\n"
                                             << 400 << false;
        QTest::newRow("Transfer-Encoding: gzip") << host + "Transfer-Encoding: gzip\r\n"
                                                 << 501 << false;
        QTest::newRow("Transfer-Encoding: gzip, chunked")
            << host + "Transfer-Encoding: gzip, chunked\r\n"
            << 501 << false;
        // The codings are split over two header lines here. A check that read only the first line
        // would see plain chunked and accept the request.
        QTest::newRow("Transfer-Encoding: chunked, then gzip")
            << host + "Transfer-Encoding: chunked\r\nTransfer-Encoding: gzip\r\n"
            << 501 << false;
        QTest::newRow("Content-Length past 64 bits")
            << host + "Content-Length: 99999999999999999999999\r\n"
            << 413 << true;
        // A lenient conversion would stop at the first letter and take this as 12, so the row
        // checks that the whole value has to be a number.
        QTest::newRow("Content-Length not a number") << host + "Content-Length: 12abc\r\n"
                                                     << 400 << true;
    }

    void refusedFromTheHeadersWithOneAnswer()
    {
        QFETCH(QByteArray, head);
        QFETCH(int, status);
        QFETCH(bool, answeredByTheLibrary);
        WireConnection connection(m_backend->port());
        QVERIFY(connection.isConnected());
        QVERIFY(connection.send("POST /api/settings HTTP/1.1\r\n" + tokenLine() + head + "\r\n"));
        // At once: the idle timeout of this backend is a minute away.
        const auto reply = connection.readReply();
        QVERIFY2(reply, "no answer");
        QCOMPARE(reply->status, status);
        // One answer, and then the connection ends: nothing more on the wire.
        const auto rest = connection.restUntilClose(10s);
        // No value means that the connection did not close in time, while an empty array means
        // that it closed with nothing more sent. The two are told apart here and in the comparison
        // below.
        QVERIFY2(rest, "the connection stayed open");
        // The expected failure applies to the next check, the comparison below. With Abort the
        // test function ends there, so the message is not checked for these rows. Should the
        // comparison pass one day, Qt Test reports an unexpected pass as a failure, which tells
        // that this exception can go.
        if (answeredByTheLibrary)
            QEXPECT_FAIL("",
                         "libmicrohttpd 0.9.75 answers a Content-Length it cannot read "
                         "itself, before any callback, and writes its status line twice",
                         Abort);
        QCOMPARE(*rest, QByteArray());
        QVERIFY(
            !QJsonDocument::fromJson(reply->body)[QStringLiteral("message")].toString().isEmpty());
    }

    void largePreviewIsSentFromTheFile()
    {
        // An installed model whose preview is a large file: sparse, with real
        // bytes at both ends so that every part of it is checked.
        ModelSourceFixture(m_backend->dataRoot())
            .addModel(QStringLiteral("large-preview"),
                      { { QStringLiteral("index.html"), "<html></html>" },
                        { QStringLiteral("cover.png"), ModelSourceFixture::pngBytes() } });
        QFile cover(m_backend->dataRoot() + QStringLiteral("/model/large-preview/cover.png"));
        QVERIFY(cover.open(QIODevice::ReadWrite));
        // Growing the file leaves a hole after the PNG bytes, which reads as zeros and takes
        // hardly any disk space.
        QVERIFY(cover.resize(kLargePreviewBytes));
        // The marker is six bytes long, so it fills offsets 201326586 to 201326591 and ends
        // exactly at the file's size. A reply cut short at the end would change the hash.
        QVERIFY(cover.seek(kLargePreviewBytes - 6));
        QCOMPARE(cover.write("-end-\n"), 6);
        // addData reads from the current position to the end. Without going back to the start it
        // would hash nothing, as the write left the position at the end.
        QVERIFY(cover.seek(0));
        QCryptographicHash expected(QCryptographicHash::Sha256);
        QVERIFY(expected.addData(&cover));
        cover.close();

        const qint64 pid = m_backend->processId();
        const qint64 residentBefore = residentKiB(pid);
        QVERIFY(residentBefore > 0);
        // Several clients ask for it at once and do not read the bodies yet.
        std::vector<std::unique_ptr<WireConnection>> readers;
        for (int i = 0; i < kPreviewReaders; ++i) {
            readers.push_back(std::make_unique<WireConnection>(m_backend->port()));
            QVERIFY(readers.back()->send("GET /api/models/large-preview/preview HTTP/1.1\r\n"
                                         + hostLine() + tokenLine() + "\r\n"));
        }
        // Only the head is read, so the socket buffers fill up and the four replies stay
        // unfinished while memory is measured. Reading the bodies here would let the replies
        // complete and hide what the backend holds for them.
        for (const auto &reader : readers) {
            const auto head = reader->readHead();
            QVERIFY(head);
            QCOMPARE(head->status, 200);
            QCOMPARE(head->header("content-type"), QByteArray("image/png"));
            QCOMPARE(head->header("content-length").toLongLong(), kLargePreviewBytes);
        }
        // The backend answers others meanwhile, and holds no copy of the picture.
        QCOMPARE(healthStatus(), 200);
        const qint64 growthKiB = residentKiB(pid) - residentBefore;
        // The limit is 196608 / 8 = 24576 KiB, or 24 MiB, so even a single full copy of the 192
        // MiB preview would break it.
        QVERIFY2(growthKiB < (kLargePreviewBytes >> 10) / 8,
                 qPrintable(QStringLiteral("grew by %1 KiB while %2 previews of %3 KiB were sent")
                                .arg(growthKiB)
                                .arg(kPreviewReaders)
                                .arg(kLargePreviewBytes >> 10)));
        // Every byte arrives as it is on disk.
        const auto body = readers.front()->readBytes(kLargePreviewBytes);
        QVERIFY(body);
        // The body is read by the first client alone. The other three replies are still held back
        // when the health check below runs, so it also covers a backend with stuck downloads.
        QCOMPARE(QCryptographicHash::hash(*body, QCryptographicHash::Sha256), expected.result());
        QCOMPARE(healthStatus(), 200);
    }

    void previewThatIsNotAFileIsRefusedAtOnce()
    {
        ModelSourceFixture(m_backend->dataRoot())
            .addModel(QStringLiteral("fifo-preview"),
                      { { QStringLiteral("index.html"), "<html></html>" },
                        { QStringLiteral("cover.png"), ModelSourceFixture::pngBytes() } });
        const QByteArray cover
            = QFile::encodeName(m_backend->dataRoot() + "/model/fifo-preview/cover.png");
        // The model is installed with an ordinary picture first. That file has to go, because
        // mkfifo fails when the path already exists.
        QVERIFY(QFile::remove(QString::fromLocal8Bit(cover)));
        QCOMPARE(::mkfifo(cover.constData(), 0600), 0);
        // No writer ever comes: opening it for reading must not wait for one.
        WireConnection connection(m_backend->port());
        QVERIFY(connection.send("GET /api/models/fifo-preview/preview HTTP/1.1\r\n" + hostLine()
                                + tokenLine() + "\r\n"));
        const auto reply = connection.readReply();
        QVERIFY2(reply, "no answer");
        // A plain blocking open of a FIFO for reading waits for a writer. An answer at all shows
        // that the route did not wait, and the health check after it that nothing else is stuck.
        QCOMPARE(reply->status, 404);
        QCOMPARE(healthStatus(), 200);
    }

    void waitingRouteHoldsUpNobody()
    {
        // The slow source never finishes its answer, so this request waits.
        QCoro::Task<HttpResult> waiting
            = m_backend->request("GET", QStringLiteral("/api/remote/models?sourceId=slow"));
        // The open connection shows that the route has reached the slow source. Without this wait
        // the requests below might be answered before anything was waiting. The macro also runs
        // the event loop while it polls, which lets the pending request proceed.
        QTRY_VERIFY_WITH_TIMEOUT(m_source->openConnections() > 0, 20000);
        // Meanwhile other requests, including one whose route waits too, are answered.
        QCOMPARE(healthStatus(), 200);
        // This takes the same route as the waiting request and differs only in the source, so it
        // would hang if calls to that route were handled one after another.
        const HttpResult fast = m_backend->get(QStringLiteral("/api/remote/models?sourceId=fast"));
        QCOMPARE(fast.status, 200);
        QCOMPARE(fast.json[QStringLiteral("models")].toArray().size(), 0);
    }

    void idleConnectionsAreClosed_data()
    {
        QTest::addColumn<QByteArray>("sent");
        QTest::addColumn<bool>("answered");
        QTest::newRow("silent") << QByteArray() << false;
        QTest::newRow("half a request")
            << QByteArray("GET /api/health HTTP/1.1\r\nHost: 127") << false;
        // This row holds only the request line. The test adds the Host and the token, which is not
        // known until its backend has started.
        QTest::newRow("after an answer") << QByteArray("GET /api/health HTTP/1.1\r\n") << true;
    }

    void idleConnectionsAreClosed()
    {
        QFETCH(QByteArray, sent);
        QFETCH(bool, answered);
        // The short timeout is passed in the environment at start, so it needs a separate process.
        // The shared backend keeps its longer one, on which the tests with idle or slow
        // connections depend.
        BackendProcess backend;
        QProcessEnvironment env;
        env.insert(QStringLiteral("ORVY_BACKEND_IDLE_TIMEOUT"), QStringLiteral("1"));
        QVERIFY(backend.start(env));
        WireConnection connection(backend.port());
        QVERIFY(connection.isConnected());
        if (answered) {
            // hostLine() and tokenLine() would describe the shared backend, so the headers are
            // written out here with this backend's token. The final two CRLFs end the token line
            // and then the head.
            QVERIFY(connection.send(sent + "Host: 127.0.0.1\r\nX-ORVY-UI-Token: " + backend.token()
                                    + "\r\n\r\n"));
            const auto reply = connection.readReply();
            QVERIFY(reply);
            QCOMPARE(reply->status, 200);
        } else if (!sent.isEmpty()) {
            QVERIFY(connection.send(sent));
        }
        // After an HTTP/1.1 reply without a request to close, the connection would stay open, so
        // in the answered row too it is the timeout that ends it. Thirty seconds leave ample room
        // for a timeout set to 1.
        QVERIFY2(connection.waitForClose(30s), "the idle connection was never closed");
        QCOMPARE(backend.terminate(), 0);
    }

    void stopsCleanlyWithARouteWaiting()
    {
        QCoro::Task<HttpResult> waiting
            = m_backend->request("GET", QStringLiteral("/api/remote/models?sourceId=slow"));
        // The slow request of waitingRouteHoldsUpNobody may still have its connection open, so a
        // count above zero would prove nothing here. Only a rise over this starting count shows
        // that the new request has arrived.
        const int stalledBefore = m_source->openConnections();
        QTRY_VERIFY_WITH_TIMEOUT(m_source->openConnections() > stalledBefore, 20000);
        // The exit code has to be 0 although the route has had no answer from its source: stopping
        // must not depend on the wait ending first.
        QCOMPARE(m_backend->terminate(), 0);
    }
};

// The guiless main sets up a QCoreApplication, which gives the tests an event loop without needing
// a display.
QTEST_GUILESS_MAIN(TestBackendHttpFront)
#include "test_backend_http_front.moc"
