// The download limit in-process, where the job's byte count can be read as it
// moves: a cap holds for the files of a model fetched side by side, a change
// applies to the running download, and 0 lifts it. Rates are measured over a
// stretch of the download, between two moments the byte count passed a mark,
// and compared with the cap as a ratio.
#include "base/json_file.h"
#include "service/backend_service.h"
#include "support/file_http_server.h"
#include "support/model_source_fixture.h"

#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonObject>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

using namespace orvy;
using namespace orvy::backend;

namespace {

constexpr qint64 kPartBytes = 8 * 1024 * 1024;

QByteArray randomBytes(qsizetype size, quint32 seed)
{
    QByteArray bytes(size, Qt::Uninitialized);
    QRandomGenerator(seed).fillRange(reinterpret_cast<quint32 *>(bytes.data()), size / 4);
    return bytes;
}

} // namespace

class TestDownloadLimit : public QObject
{
    Q_OBJECT

    QTemporaryDir m_sourceDir;
    QTemporaryDir m_home;
    std::unique_ptr<ModelSourceFixture> m_source;
    std::unique_ptr<FileHttpServer> m_server;
    std::unique_ptr<BackendService> m_service;

    void setLimit(int kbps)
    {
        QString error;
        QCOMPARE(m_service->settings().applyPatch(
                     QJsonObject { { QStringLiteral("downloadLimitKBps"), kbps } },
                     QStringLiteral("en"), &error),
                 SettingsStore::PatchResult::Applied);
    }

    // Waits until the job has `skip` more bytes (what the previous cap let
    // through is left behind), then measures how fast the next `stretch`
    // bytes come, in bytes per second; 0 if the job stopped first.
    static double rateOver(const DownloadJob &job, qint64 skip, qint64 stretch)
    {
        const qint64 start = job.bytesDone + skip;
        if (!QTest::qWaitFor([&] { return job.bytesDone >= start || job.isDone(); }, 60000)
            || job.isDone())
            return 0;
        QElapsedTimer clock;
        clock.start();
        const qint64 from = job.bytesDone;
        if (!QTest::qWaitFor([&] { return job.bytesDone >= from + stretch || job.isDone(); }, 60000)
            || job.isDone())
            return 0;
        return double(job.bytesDone - from) * 1e9 / double(clock.nsecsElapsed());
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_sourceDir.isValid() && m_home.isValid());
        m_source = std::make_unique<ModelSourceFixture>(m_sourceDir.path());
        // Two large files, so that the cap is shared by transfers side by side.
        m_source->addModel(QStringLiteral("pair"),
                           { { QStringLiteral("index.html"), "<html>pair</html>" },
                             { QStringLiteral("a.bin"), randomBytes(kPartBytes, 1) },
                             { QStringLiteral("b.bin"), randomBytes(kPartBytes, 2) } });
        m_server = std::make_unique<FileHttpServer>(m_sourceDir.path());
        QVERIFY(m_server->start());

        const BackendHome home(m_home.path());
        QVERIFY(home.ensure());
        QVERIFY(JsonFile::writeAtomically(
            home.settingsFile(),
            QJsonDocument(QJsonObject {
                { QStringLiteral("sources"),
                  QJsonArray {
                      QJsonObject { { QStringLiteral("id"), QStringLiteral("web") },
                                    { QStringLiteral("url"), m_server->baseUrl() } },
                      QJsonObject { { QStringLiteral("id"), QStringLiteral("folder") },
                                    { QStringLiteral("url"), m_source->fileUrl() } } } } })));
        m_service = std::make_unique<BackendService>(home, m_sourceDir.path());
    }

    void aCapHoldsFollowsChangesAndLifts_data()
    {
        QTest::addColumn<QString>("sourceId");
        QTest::newRow("over http") << "web";
        QTest::newRow("from a folder") << "folder";
    }

    void aCapHoldsFollowsChangesAndLifts()
    {
        QFETCH(QString, sourceId);
        constexpr int kFirstCap = 512;
        constexpr int kSecondCap = 2048;
        setLimit(kFirstCap);
        auto job = m_service->downloads().start(sourceId, QStringLiteral("pair"), {}, {});

        const double first = rateOver(*job, 64 * 1024, 1024 * 1024);
        QVERIFY2(first >= 0.8 * kFirstCap * 1024 && first <= 1.1 * kFirstCap * 1024,
                 qPrintable(
                     QStringLiteral("%1 KB/s under a cap of %2").arg(first / 1024).arg(kFirstCap)));
        const QJsonObject held = job->toJson(QStringLiteral("en"));
        QVERIFY(held.value(QStringLiteral("throttled")).toBool());
        QCOMPARE(held.value(QStringLiteral("limitKBps")).toInt(), kFirstCap);

        setLimit(kSecondCap);
        const double second = rateOver(*job, 256 * 1024, 4 * 1024 * 1024);
        QVERIFY2(
            second >= 0.8 * kSecondCap * 1024 && second <= 1.1 * kSecondCap * 1024,
            qPrintable(
                QStringLiteral("%1 KB/s under a cap of %2").arg(second / 1024).arg(kSecondCap)));
        QCOMPARE(job->toJson(QStringLiteral("en")).value(QStringLiteral("limitKBps")).toInt(),
                 kSecondCap);

        // Without the cap the rest comes at the speed of the loopback line, far
        // above the last cap.
        setLimit(0);
        QElapsedTimer clock;
        clock.start();
        const qint64 from = job->bytesDone;
        QTRY_VERIFY_WITH_TIMEOUT(job->isDone(), 60000);
        QCOMPARE(job->state, DownloadJob::State::Completed);
        const double rest = double(job->bytesTotal - from) * 1e9 / double(clock.nsecsElapsed());
        QVERIFY2(rest > 4.0 * kSecondCap * 1024,
                 qPrintable(QStringLiteral("%1 KB/s without a cap").arg(rest / 1024)));
        QVERIFY(!job->toJson(QStringLiteral("en")).value(QStringLiteral("throttled")).toBool());

        m_service->downloads().clearFinished();
        QVERIFY(m_service->library().remove(QStringLiteral("pair")));
    }
};

QTEST_GUILESS_MAIN(TestDownloadLimit)
#include "test_download_limit.moc"
