// What the backend reads from sources and the update repository, against the real
// program: a slow link is given time as long as bytes keep arriving, a FIFO where
// a file should be is refused without holding anything up, and a body larger
// than it may be is refused while it is still arriving.
#include "support/backend_process.h"
#include "support/file_http_server.h"
#include "support/model_source_fixture.h"
#include "support/task_runner.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace orvy;
using namespace std::chrono_literals;

namespace {

const QString kPackagePath = QStringLiteral("/launcher/orvy-launcher-9.9.0.tar.gz");

QJsonObject settingsFor(const QString &folderSource, const QString &webSource,
                        const QString &updateRepository)
{
    return QJsonObject { { QStringLiteral("language"), QStringLiteral("en") },
                         { QStringLiteral("updateRepository"), updateRepository },
                         { QStringLiteral("sources"),
                           QJsonArray {
                               QJsonObject { { QStringLiteral("id"), QStringLiteral("folder") },
                                             { QStringLiteral("url"), folderSource } },
                               QJsonObject { { QStringLiteral("id"), QStringLiteral("web") },
                                             { QStringLiteral("url"), webSource } } } } };
}

QProcessEnvironment fetchLimits(int silenceSeconds, int overallSeconds)
{
    QProcessEnvironment environment;
    environment.insert(QStringLiteral("ORVY_BACKEND_FETCH_SILENCE_TIMEOUT"),
                       QString::number(silenceSeconds));
    environment.insert(QStringLiteral("ORVY_BACKEND_FETCH_TIMEOUT"),
                       QString::number(overallSeconds));
    return environment;
}

void appendTo(const QString &path, qint64 bytes)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::Append));
    QCOMPARE(file.write(QByteArray(bytes, 'x')), bytes);
}

// Replaces a file of the source with a FIFO that nothing ever writes to.
void makeFifo(const QString &path)
{
    QVERIFY(QFile::remove(path));
    QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
}

// Opens a FIFO for writing and closes it again, which releases a reader blocked
// in opening it; a no-op when no one is.
void releaseFifo(const QString &path)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_NONBLOCK);
    if (fd >= 0)
        ::close(fd);
}

QStringList launcherFolder(const BackendProcess &backend)
{
    return QDir(backend.dataRoot() + QStringLiteral("/launcher"))
        .entryList(QDir::Files | QDir::NoDotAndDotDot);
}

QJsonObject waitUntilInactive(BackendProcess &backend, const QString &jobId)
{
    QJsonObject job;
    // The caller checks the job it gets back, which says more than a timeout.
    [[maybe_unused]] const bool ended = QTest::qWaitFor(
        [&] {
            for (const QJsonValue &v :
                 backend.get(QStringLiteral("/api/download/jobs")).json.toArray())
                if (v[QStringLiteral("id")].toString() == jobId)
                    job = v.toObject();
            return !job.value(QStringLiteral("isActive")).toBool(true);
        },
        30000);
    return job;
}

} // namespace

class TestBackendSourceReads : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void theLauncherPackageHasTimeWhileBytesKeepArriving_data()
    {
        QTest::addColumn<int>("silence");
        QTest::addColumn<int>("overall");
        QTest::addColumn<bool>("stall");
        QTest::addColumn<QString>("state");
        QTest::addColumn<QString>("message");
        // 64 KiB in pieces of 4 KiB, one every 200 ms: over 3 s in all.
        QTest::newRow("slow but steady, past the silence limit") << 2 << 600 << false << "Ready"
                                                                 << "downloaded and verified";
        QTest::newRow("stalled") << 2 << 600 << true << "Failed"
                                 << "nothing arrived for 2 s";
        QTest::newRow("steady, past the overall limit") << 2 << 2 << false << "Failed"
                                                        << "timed out after 2 s";
    }
    void theLauncherPackageHasTimeWhileBytesKeepArriving()
    {
        QFETCH(int, silence);
        QFETCH(int, overall);
        QFETCH(bool, stall);
        QFETCH(QString, state);
        QFETCH(QString, message);

        QTemporaryDir repository;
        ModelSourceFixture fixture(repository.path());
        const QByteArray package(64 * 1024, 'p');
        fixture.writeLauncher(QStringLiteral("9.9.0"), package);
        FileHttpServer server(repository.path());
        QVERIFY(server.start());
        if (stall)
            server.stallAfter(kPackagePath, 8 * 1024);
        else
            server.trickle(kPackagePath, 4 * 1024, 200ms);

        BackendProcess backend;
        backend.writeSettings(settingsFor(fixture.fileUrl(), server.baseUrl(), server.baseUrl()));
        QVERIFY(backend.start(fetchLimits(silence, overall)));
        const HttpResult r = backend.post(QStringLiteral("/api/launcher/redownload"));
        QCOMPARE(r.status, 200);
        QCOMPARE(r.json[QStringLiteral("state")].toString(), state);
        const QString said = r.json[QStringLiteral("message")].toString();
        QVERIFY2(said.contains(message), qPrintable(said));
        if (state == u"Ready") {
            QFile saved(backend.dataRoot() + kPackagePath);
            QVERIFY(saved.open(QIODevice::ReadOnly));
            QCOMPARE(saved.readAll(), package);
        } else {
            QCOMPARE(launcherFolder(backend), QStringList());
        }
    }

    void aFifoInAFolderSourceIsRefusedWithoutHoldingUpTheBackend_data()
    {
        QTest::addColumn<QString>("modelId");
        QTest::addColumn<QString>("fifo"); // inside the model's folder
        QTest::newRow("as a manifest") << "piped-manifest"
                                       << "piped-manifest.json";
        QTest::newRow("as a model file") << "piped-file"
                                         << "data.bin";
    }
    void aFifoInAFolderSourceIsRefusedWithoutHoldingUpTheBackend()
    {
        QFETCH(QString, modelId);
        QFETCH(QString, fifo);

        QTemporaryDir folder;
        ModelSourceFixture fixture(folder.path());
        fixture.addModel(QStringLiteral("fine"),
                         { { QStringLiteral("index.html"), "<html>fine</html>" } });
        fixture.addModel(modelId,
                         { { QStringLiteral("index.html"), "<html>piped</html>" },
                           { QStringLiteral("data.bin"), "data" } });
        const QString fifoPath = folder.path() + QStringLiteral("/model/%1/%2").arg(modelId, fifo);
        makeFifo(fifoPath);
        const auto release = qScopeGuard([fifoPath] { releaseFifo(fifoPath); });

        BackendProcess backend;
        backend.writeSettings(settingsFor(fixture.fileUrl(), fixture.fileUrl(), fixture.fileUrl()));
        QVERIFY(backend.start());
        // Each request is bounded: a backend that blocks on the FIFO answers none.
        const QJsonObject download { { QStringLiteral("sourceId"), QStringLiteral("folder") },
                                     { QStringLiteral("modelId"), modelId } };
        const auto started
            = OrvyTest::runTask(backend.request("POST", QStringLiteral("/api/download"),
                                                QJsonDocument(download).toJson(),
                                                { { "Content-Type", "application/json" } }),
                                std::chrono::seconds(20));
        QVERIFY2(started.finished, "the download was not started");
        QCOMPARE(started.get().status, 200);

        // The backend answers while the download meets the FIFO.
        const auto health = OrvyTest::runTask(backend.request("GET", QStringLiteral("/api/health")),
                                              std::chrono::seconds(20));
        QVERIFY2(health.finished, "/api/health did not answer");
        QCOMPARE(health.get().status, 200);

        const QJsonObject job
            = waitUntilInactive(backend, started.get().json[QStringLiteral("id")].toString());
        QCOMPARE(job.value(QStringLiteral("state")).toString(), QStringLiteral("Failed"));
        const QString error = job.value(QStringLiteral("error")).toString();
        QVERIFY2(error.contains(fifo) && error.contains(QStringLiteral("not a regular file")),
                 qPrintable(error));

        // The source's list leaves out only what cannot be read.
        const auto listed = OrvyTest::runTask(
            backend.request("GET", QStringLiteral("/api/remote/models?sourceId=folder")),
            std::chrono::seconds(20));
        QVERIFY2(listed.finished, "the model list did not answer");
        QStringList ids;
        for (const QJsonValue &v : listed.get().json[QStringLiteral("models")].toArray())
            ids.append(v[QStringLiteral("id")].toString());
        QVERIFY(ids.contains(QStringLiteral("fine")));
        QCOMPARE(ids.contains(modelId), !fifo.endsWith(QStringLiteral(".json")));
    }

    void anOversizedBodyIsRefusedWhileItArrives_data()
    {
        QTest::addColumn<bool>("launcher"); // else the source's index.json
        QTest::addColumn<bool>("announced"); // its Content-Length says how large it is
        QTest::newRow("index, length announced") << false << true;
        QTest::newRow("index, length not announced") << false << false;
        QTest::newRow("launcher package, length announced") << true << true;
        QTest::newRow("launcher package, length not announced") << true << false;
    }
    void anOversizedBodyIsRefusedWhileItArrives()
    {
        QFETCH(bool, launcher);
        QFETCH(bool, announced);

        QTemporaryDir repository;
        ModelSourceFixture fixture(repository.path());
        fixture.addModel(QStringLiteral("fine"),
                         { { QStringLiteral("index.html"), "<html>fine</html>" } });
        fixture.writeLauncher(QStringLiteral("9.9.0"), QByteArray(64 * 1024, 'p'));
        // Each body is larger than it may be: the index than any index the backend
        // takes (4 MiB), the package than latest.json says. The server holds back the
        // end, so only a reader that refuses it while it arrives gets to an answer.
        const QString path = launcher ? kPackagePath : QStringLiteral("/index.json");
        const qint64 allowed = launcher ? 64 * 1024 : 4 * 1024 * 1024;
        appendTo(repository.path() + path, allowed + 2 * 1024 * 1024);
        FileHttpServer server(repository.path());
        QVERIFY(server.start());
        if (!announced)
            server.withholdLength(path);
        // A length announced is enough to refuse the body before any of it.
        server.stallAfter(path, announced ? 0 : allowed + 1024 * 1024);

        BackendProcess backend;
        backend.writeSettings(settingsFor(fixture.fileUrl(), server.baseUrl(), server.baseUrl()));
        QVERIFY(backend.start());
        QString said;
        if (launcher) {
            const HttpResult r = backend.post(QStringLiteral("/api/launcher/redownload"));
            QCOMPARE(r.json[QStringLiteral("state")].toString(), QStringLiteral("Failed"));
            said = r.json[QStringLiteral("message")].toString();
            QCOMPARE(launcherFolder(backend), QStringList());
        } else {
            const HttpResult r = backend.get(QStringLiteral("/api/remote/models?sourceId=web"));
            QCOMPARE(r.status, 502);
            said = r.json[QStringLiteral("message")].toString();
        }
        QVERIFY2(said.contains(QStringLiteral("too large")), qPrintable(said));
        // The backend hangs up instead of waiting for the rest.
        QTRY_COMPARE_WITH_TIMEOUT(server.openConnections(), 0, 10000);
    }
};

QTEST_GUILESS_MAIN(TestBackendSourceReads)
#include "test_backend_source_reads.moc"
