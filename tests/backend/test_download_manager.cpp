// The download queue in-process, where its signals and waits can be watched:
// each job is finished exactly once, and waits on different jobs never wake
// one another, however they overlap with cancels.
#include "base/json_file.h"
#include "service/backend_service.h"
#include "support/file_http_server.h"
#include "support/model_source_fixture.h"
#include "support/task_runner.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

using namespace orvy;
using namespace orvy::backend;

namespace {

// Where one wait ends up, so several can be started and checked later.
struct WaitSlot
{
    bool done = false;
};

// The slot is shared and taken by value, so the coroutine's frame keeps it alive while the wait is
// suspended, even if the test has returned by then. The task starts running at the call and goes
// as far as its first suspension, so the wait is already under way when the caller gets the task
// back.
QCoro::Task<> waitInto(QCoro::Task<> wait, std::shared_ptr<WaitSlot> slot)
{
    co_await wait;
    slot->done = true;
}

} // namespace

// One server, home and service serve all the tests. So each test ends its own jobs, by cancel or
// by completion, and leaves the stall on data.bin set, because the next test's slow job would
// otherwise queue behind an old one or run through.
class TestDownloadManager : public QObject
{
    Q_OBJECT

    QTemporaryDir m_sourceDir;
    QTemporaryDir m_home;
    std::unique_ptr<ModelSourceFixture> m_source;
    std::unique_ptr<FileHttpServer> m_server;
    // Declared last and so destroyed first: the service is gone before the server it downloads
    // from and the folders it works in.
    std::unique_ptr<BackendService> m_service;

    // Usable only once initTestCase has built the service.
    DownloadManager &downloads() { return m_service->downloads(); }

    // The signal's first argument is taken as the job id; each match adds 1, so a job never
    // reported gives 0 and one reported twice gives 2.
    static int finishedCount(const QSignalSpy &spy, const QString &jobId)
    {
        int count = 0;
        for (const QList<QVariant> &arguments : spy)
            count += arguments.at(0).toString() == jobId;
        return count;
    }

    // A running job whose transfer hangs on the server until it is cancelled.
    std::shared_ptr<DownloadJob> stalledJob()
    {
        auto job = downloads().start(QStringLiteral("web"), QStringLiteral("slow"), {}, {});
        // The result goes unchecked here because QVERIFY returns without a value, which this
        // function cannot do. After 30 seconds the job is handed back in whatever state it has.
        [[maybe_unused]] const bool moving = QTest::qWaitFor(
            [&] { return job->state == DownloadJob::State::Downloading && job->bytesDone > 0; },
            30000);
        return job;
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_sourceDir.isValid() && m_home.isValid());
        m_source = std::make_unique<ModelSourceFixture>(m_sourceDir.path());
        m_source->addModel(QStringLiteral("slow"),
                           { { QStringLiteral("index.html"), "<html>slow</html>" },
                             { QStringLiteral("data.bin"), QByteArray(1024 * 1024, 's') } });
        m_source->addModel(QStringLiteral("quick"),
                           { { QStringLiteral("index.html"), "<html>quick</html>" } });
        m_server = std::make_unique<FileHttpServer>(m_sourceDir.path());
        QVERIFY(m_server->start());
        // data.bin holds 1 MiB and stalls after 64 KiB, a sixteenth of it, so the slow job cannot
        // complete while this is set. The quick model has no stalled file.
        m_server->stallAfter(QStringLiteral("/model/slow/data.bin"), 64 * 1024);

        const BackendHome home(m_home.path());
        QVERIFY(home.ensure());
        // Written before the service is built on this home, and after the server has started,
        // since the entry holds its address. The tests pass the id "web" to start().
        QVERIFY(JsonFile::writeAtomically(
            home.settingsFile(),
            QJsonDocument(
                QJsonObject { { QStringLiteral("sources"),
                                QJsonArray { QJsonObject {
                                    { QStringLiteral("id"), QStringLiteral("web") },
                                    { QStringLiteral("url"), m_server->baseUrl() } } } } })));
        m_service = std::make_unique<BackendService>(home, m_sourceDir.path());
    }

    void cancellingARunningJobFinishesItOnce()
    {
        // A spy records only what is emitted after it is made, so it comes before the jobs.
        QSignalSpy finished(&downloads(), &DownloadManager::jobFinished);
        auto slow = stalledJob();
        QCOMPARE(slow->state, DownloadJob::State::Downloading);
        auto quick = downloads().start(QStringLiteral("web"), QStringLiteral("quick"), {}, {});
        downloads().cancel(slow);
        // No event loop runs between the cancel and this check, so the state has to change within
        // the call itself.
        QCOMPARE(slow->state, DownloadJob::State::Canceled);
        // The queue runs one job at a time: the one behind finishing means the
        // cancelled run has wound down completely.
        const auto waited = OrvyTest::runTask(downloads().waitUntilDone(quick));
        QVERIFY2(waited.succeeded(), qPrintable(waited.failureText()));
        QCOMPARE(quick->state, DownloadJob::State::Completed);
        QCOMPARE(finishedCount(finished, slow->id), 1);
        QCOMPARE(finishedCount(finished, quick->id), 1);
    }

    void cancellingAQueuedJobFinishesItOnce()
    {
        QSignalSpy finished(&downloads(), &DownloadManager::jobFinished);
        auto slow = stalledJob();
        auto queued = downloads().start(QStringLiteral("web"), QStringLiteral("quick"), {}, {});
        downloads().cancel(queued);
        QCOMPARE(finishedCount(finished, queued->id), 1);
        downloads().cancel(slow);
        QTRY_COMPARE(finishedCount(finished, slow->id), 1);
        // Counted again once the slow job has ended and the queue could move on: a cancelled job
        // picked up after all would make this 2.
        QCOMPARE(finishedCount(finished, queued->id), 1);
    }

    void overlappingWaitsEachEndWithTheirOwnJob()
    {
        auto slow = stalledJob();
        auto queued = downloads().start(QStringLiteral("web"), QStringLiteral("quick"), {}, {});
        auto slowFirst = std::make_shared<WaitSlot>();
        auto slowSecond = std::make_shared<WaitSlot>();
        auto queuedWait = std::make_shared<WaitSlot>();
        auto a = waitInto(downloads().waitUntilDone(slow), slowFirst);
        auto b = waitInto(downloads().waitUntilDone(queued), queuedWait);
        // A second wait on the same job, begun after the one on the other job, so that the waits
        // on the two jobs interleave.
        auto c = waitInto(downloads().waitUntilDone(slow), slowSecond);

        // Ending the queued job wakes its own wait and nobody else's.
        downloads().cancel(queued);
        QTRY_VERIFY(queuedWait->done);
        QVERIFY(!slowFirst->done && !slowSecond->done);
        QCOMPARE(slow->state, DownloadJob::State::Downloading);

        downloads().cancel(slow);
        QTRY_VERIFY(slowFirst->done && slowSecond->done);
    }

    void aJobRetriedWhileItsCancelWindsDownIsWaitedForToTheEnd()
    {
        QSignalSpy finished(&downloads(), &DownloadManager::jobFinished);
        auto slow = stalledJob();
        downloads().cancel(slow);
        // Lifted before the retry, or the second run would hang at 64 KiB as the first did and the
        // wait below would not end.
        m_server->stopStalling(QStringLiteral("/model/slow/data.bin"));
        downloads().retry(slow);
        // Cancel and retry follow each other without a turn of the event loop, so the same job
        // object is queued again before the cancelled run can wind down through it.
        QCOMPARE(slow->state, DownloadJob::State::Queued);
        const auto waited = OrvyTest::runTask(downloads().waitUntilDone(slow));
        QVERIFY2(waited.succeeded(), qPrintable(waited.failureText()));
        QCOMPARE(slow->state, DownloadJob::State::Completed);
        // The cancelled run left it queued again, so only the second run finished it.
        QCOMPARE(finishedCount(finished, slow->id), 1);
        m_server->stallAfter(QStringLiteral("/model/slow/data.bin"), 64 * 1024);
    }
};

QTEST_GUILESS_MAIN(TestDownloadManager)
#include "test_download_manager.moc"
