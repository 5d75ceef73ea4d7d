// The service stopped in-process while its work still waits: the library
// listing waits for the first models of a new home, whose download hangs on
// the source. Everything that waited must end without touching the service
// once it is gone; the event loop runs on afterwards, so a wait that resumed
// on freed memory would show (under AddressSanitizer as a use after free).
#include "base/json_file.h"
#include "service/backend_service.h"
#include "support/file_http_server.h"
#include "support/model_source_fixture.h"
#include "support/scoped_env.h"

#include <QFileInfo>
#include <QHostAddress>
#include <QJsonArray>
#include <QJsonObject>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

using namespace orvy;
using namespace orvy::backend;

namespace {

QByteArray requestFor(const QByteArray &path, const QByteArray &token)
{
    return "GET " + path + " HTTP/1.1\r\nHost: 127.0.0.1\r\nX-ORVY-UI-Token: " + token + "\r\n\r\n";
}

// Lets every event that is already due be delivered, a few rounds deep, so
// whatever a stop left to resume resumes now.
void deliverPendingEvents()
{
    for (int round = 0; round < 8; ++round) {
        QCoreApplication::sendPostedEvents(nullptr, 0);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents();
    }
}

} // namespace

class TestBackendServiceStop : public QObject
{
    Q_OBJECT

    QTemporaryDir m_sourceDir;
    std::unique_ptr<ModelSourceFixture> m_source;
    std::unique_ptr<FileHttpServer> m_server;

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_sourceDir.isValid());
        m_source = std::make_unique<ModelSourceFixture>(m_sourceDir.path());
        m_source->addModel(QStringLiteral("slow"),
                           { { QStringLiteral("index.html"), "<html>slow</html>" },
                             { QStringLiteral("data.bin"), QByteArray(1024 * 1024, 's') } });
        m_source->addModel(QStringLiteral("quick"),
                           { { QStringLiteral("index.html"), "<html>quick</html>" } });
        m_server = std::make_unique<FileHttpServer>(m_sourceDir.path());
        QVERIFY(m_server->start());
        m_server->stallAfter(QStringLiteral("/model/slow/data.bin"), 64 * 1024);
    }

    void stopWhileARouteAwaitsTheFirstModelsAndAJobRuns_data()
    {
        QTest::addColumn<bool>("stopFirst"); // stop() before the service goes, or only its end
        QTest::newRow("stop, then destroy") << true;
        QTest::newRow("destroy") << false;
    }

    void stopWhileARouteAwaitsTheFirstModelsAndAJobRuns()
    {
        QFETCH(bool, stopFirst);
        // A new home whose built-in source is the stalling server, with the
        // start-up work on.
        OrvyTest::ScopedEnv startupCheck("ORVY_BACKEND_STARTUP_CHECK", QByteArray("on"));
        QTemporaryDir homeDir;
        QVERIFY(homeDir.isValid());
        const BackendHome home(homeDir.path());
        QVERIFY(home.ensure());
        QVERIFY(JsonFile::writeAtomically(
            home.settingsFile(),
            QJsonDocument(
                QJsonObject { { QStringLiteral("language"), QStringLiteral("en") },
                              { QStringLiteral("sources"),
                                QJsonArray { QJsonObject {
                                    { QStringLiteral("id"), QStringLiteral("samples") },
                                    { QStringLiteral("url"), m_server->baseUrl() } } } } })));
        auto service = std::make_unique<BackendService>(home, m_sourceDir.path());
        QString error;
        QVERIFY2(service->start(0, &error), qPrintable(error));
        const QByteArray token = service->sessionToken();

        // The first job hangs in the middle of its download.
        QTRY_VERIFY_WITH_TIMEOUT(
            [&] {
                const auto jobs = service->downloads().jobs();
                return !jobs.isEmpty() && jobs.first()->state == DownloadJob::State::Downloading
                    && jobs.first()->bytesDone > 0;
            }(),
            30000);
        QVERIFY(!service->startupCheck().firstModels().isFinished());

        // The listing waits for the first models. A request sent after it on
        // another connection is answered only once the server has read both.
        QTcpSocket listing;
        listing.connectToHost(QHostAddress::LocalHost, service->port());
        QVERIFY(listing.waitForConnected(5000));
        listing.write(requestFor("/api/models", token));
        QTRY_COMPARE(listing.bytesToWrite(), 0);
        QTcpSocket health;
        health.connectToHost(QHostAddress::LocalHost, service->port());
        QVERIFY(health.waitForConnected(5000));
        health.write(requestFor("/api/health", token));
        QTRY_VERIFY(health.bytesAvailable() > 0);
        QVERIFY(health.readAll().startsWith("HTTP/1.1 200"));
        QCOMPARE(listing.bytesAvailable(), 0);

        const auto job = service->downloads().jobs().first();
        if (stopFirst) {
            service->stop();
            QCOMPARE(job->state, DownloadJob::State::Canceled);
            QVERIFY(service->startupCheck().firstModels().isFinished());
            QVERIFY(!QFileInfo::exists(home.endpointFile()));
        }
        service.reset();

        // The waiting request loses its connection without an answer, and
        // whatever was left waiting resumes now, with the service gone.
        QTRY_COMPARE(listing.state(), QAbstractSocket::UnconnectedState);
        deliverPendingEvents();
        QCOMPARE(listing.bytesAvailable(), 0);
        QCOMPARE(job->state, DownloadJob::State::Canceled);
        QVERIFY(!QFileInfo::exists(home.endpointFile()));
    }
};

QTEST_GUILESS_MAIN(TestBackendServiceStop)
#include "test_backend_service_stop.moc"
