// The HTTP front in this process, with routes made for the test: the connection
// limit, a route that waits while others are answered, and a stop (or the end of
// the front) while a route is still working.
#include "http/api_router.h"
#include "http/http_front.h"
#include "http/request_gate.h"

#include <QHostAddress>
#include <QTcpSocket>
#include <QTest>

#include <qcoro/qcorosignal.h>

#include <memory>
#include <vector>

using namespace orvy::backend;

namespace {

const QByteArray kToken = "test-token";

// Lets a waiting route go on when the test says so.
class Release : public QObject
{
    Q_OBJECT
Q_SIGNALS:
    void released();
};

QCoro::Task<ApiReply> waitForRelease(QPointer<Release> release, std::shared_ptr<int> started)
{
    ++*started;
    if (release)
        co_await qCoro(release.data(), &Release::released);
    co_return ApiReply::ok(QJsonObject { { QStringLiteral("waited"), true } });
}

QByteArray requestFor(const QByteArray &path)
{
    return "GET " + path + " HTTP/1.1\r\nHost: 127.0.0.1\r\nX-ORVY-UI-Token: " + kToken
        + "\r\n\r\n";
}

// Waits (bounded) for one whole reply on the socket and returns its status and body.
std::pair<int, QByteArray> readReply(QTcpSocket &socket)
{
    QByteArray data;
    qsizetype headEnd = -1;
    qint64 length = -1;
    const auto complete = [&] {
        data += socket.readAll();
        headEnd = data.indexOf("\r\n\r\n");
        if (headEnd < 0)
            return false;
        for (const QByteArray &line : data.left(headEnd).split('\n')) {
            if (line.toLower().startsWith("content-length:"))
                length = line.mid(15).trimmed().toLongLong();
        }
        return length >= 0 && data.size() >= headEnd + 4 + length;
    };
    const auto closed = [&] { return socket.state() == QAbstractSocket::UnconnectedState; };
    if (!QTest::qWaitFor([&] { return complete() || closed(); }, 10000) || !complete())
        return { 0, {} };
    return { data.mid(9, 3).toInt(), data.mid(headEnd + 4, length) };
}

// One request on a connection of its own; true when it was answered with 200.
bool pingOnNewConnection(quint16 port)
{
    QTcpSocket socket;
    socket.connectToHost(QHostAddress::LocalHost, port);
    if (!socket.waitForConnected(2000))
        return false;
    socket.write(requestFor("/api/ping"));
    return readReply(socket).first == 200;
}

} // namespace

class TestHttpFront : public QObject
{
    Q_OBJECT

    ApiRouter m_router;
    RequestGate m_gate { kToken };
    Release m_release;
    std::shared_ptr<int> m_started = std::make_shared<int>(0);

    std::unique_ptr<HttpFront> makeFront(unsigned connectionLimit, quint16 *port)
    {
        auto front
            = std::make_unique<HttpFront>(m_router, m_gate, [] { return QStringLiteral("en"); });
        HttpFront::Options options;
        options.connectionLimit = connectionLimit;
        options.idleTimeout = std::chrono::seconds(120);
        *port = front->listenOnLoopback(0, options);
        return front;
    }

private Q_SLOTS:
    void initTestCase()
    {
        m_router.add("GET", QStringLiteral("/api/ping"), [](ApiRequest) -> QCoro::Task<ApiReply> {
            co_return ApiReply::ok(QJsonObject {});
        });
        QPointer<Release> release(&m_release);
        const std::shared_ptr<int> started = m_started;
        m_router.add("GET", QStringLiteral("/api/wait"),
                     [release, started](ApiRequest) { return waitForRelease(release, started); });
    }

    void connectionPastTheLimitIsClosedAtOnce()
    {
        quint16 port = 0;
        const auto front = makeFront(4, &port);
        QVERIFY(port != 0);
        QCOMPARE(front->connectionLimit(), 4u);
        std::vector<std::unique_ptr<QTcpSocket>> held;
        for (int i = 0; i < 4; ++i) {
            held.push_back(std::make_unique<QTcpSocket>());
            held.back()->connectToHost(QHostAddress::LocalHost, port);
            QTRY_COMPARE(held.back()->state(), QAbstractSocket::ConnectedState);
            // Answered, so the server has surely taken this connection in.
            held.back()->write(requestFor("/api/ping"));
            QCOMPARE(readReply(*held.back()).first, 200);
        }
        // The idle timeout is two minutes away: a close now comes from the limit.
        QTcpSocket extra;
        extra.connectToHost(QHostAddress::LocalHost, port);
        QTRY_COMPARE_WITH_TIMEOUT(extra.state(), QAbstractSocket::UnconnectedState, 10000);
        for (const auto &socket : held)
            QCOMPARE(socket->state(), QAbstractSocket::ConnectedState);

        // A place freed is a place to take.
        held.front()->disconnectFromHost();
        QTRY_COMPARE(held.front()->state(), QAbstractSocket::UnconnectedState);
        // Each attempt takes a place while it lasts, so the first success ends the wait.
        QVERIFY(QTest::qWaitFor([port] { return pingOnNewConnection(port); }, 10000));
    }

    void waitingRouteLetsOthersThroughAndAnswersLater()
    {
        quint16 port = 0;
        const auto front = makeFront(64, &port);
        const int startedBefore = *m_started;
        QTcpSocket waiting;
        waiting.connectToHost(QHostAddress::LocalHost, port);
        waiting.write(requestFor("/api/wait"));
        QTRY_COMPARE(*m_started, startedBefore + 1);

        QTcpSocket other;
        other.connectToHost(QHostAddress::LocalHost, port);
        other.write(requestFor("/api/ping"));
        QCOMPARE(readReply(other).first, 200);
        QCOMPARE(waiting.bytesAvailable(), 0);

        Q_EMIT m_release.released();
        const auto [status, body] = readReply(waiting);
        QCOMPARE(status, 200);
        QCOMPARE(body, QByteArray("{\"waited\":true}"));
        // The parked connection is an ordinary one again.
        waiting.write(requestFor("/api/ping"));
        QCOMPARE(readReply(waiting).first, 200);
    }

    void endWithARouteWaiting_data()
    {
        QTest::addColumn<bool>("destroy"); // the front itself goes, or only stops
        QTest::newRow("stop") << false;
        QTest::newRow("destroy") << true;
    }

    void endWithARouteWaiting()
    {
        QFETCH(bool, destroy);
        quint16 port = 0;
        auto front = makeFront(64, &port);
        const int startedBefore = *m_started;
        QTcpSocket waiting;
        waiting.connectToHost(QHostAddress::LocalHost, port);
        waiting.write(requestFor("/api/wait"));
        QTRY_COMPARE(*m_started, startedBefore + 1);

        if (destroy)
            front.reset();
        else
            front->stop();
        QTRY_COMPARE(waiting.state(), QAbstractSocket::UnconnectedState);
        // The route finishes after its connection is gone: its reply is dropped.
        Q_EMIT m_release.released();
        QCoreApplication::processEvents();
        QCOMPARE(waiting.bytesAvailable(), 0);
        if (front) {
            QTcpSocket after;
            after.connectToHost(QHostAddress::LocalHost, port);
            QVERIFY(!after.waitForConnected(2000));
        }
    }
};

QTEST_GUILESS_MAIN(TestHttpFront)
#include "test_http_front.moc"
