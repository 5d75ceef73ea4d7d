// Downloads over real HTTP from a local server that misbehaves on purpose: cut
// off halfway and resumed, stalled and cancelled, corrupted, gone offline; and
// an update check that replaces an installed model with a newer one.
#include "support/backend_process.h"
#include "support/file_http_server.h"
#include "support/model_source_fixture.h"
#include "support/reply_shapes.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonObject>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTest>

using namespace orvy;

using ReplyShapes::Record;

namespace {

// The same seed gives the same bytes on every run. The generator writes whole 32-bit words, so
// size must be a multiple of 4: 3 MiB is 786432 words, while a size of 10 would leave its last two
// bytes uninitialized.
QByteArray randomBytes(qsizetype size, quint32 seed)
{
    QByteArray bytes(size, Qt::Uninitialized);
    QRandomGenerator generator(seed);
    generator.fillRange(reinterpret_cast<quint32 *>(bytes.data()), size / 4);
    return bytes;
}

// A file that cannot be opened reads as an empty array, so a missing file shows up as a failed
// comparison with the expected content.
QByteArray fileBytes(const QString &path)
{
    QFile f(path);
    f.open(QIODevice::ReadOnly);
    return f.readAll();
}

} // namespace

// Qt Test runs the slots in the order they are declared, and they share one source folder, one
// server and one backend. What a test installs or changes stays for the next, so a test that
// alters shared state either restores it or stands where nothing later depends on it.
class TestBackendDownloads : public QObject
{
    Q_OBJECT

private:
    // Members are destroyed in reverse order, so the backend goes before the server it downloads
    // from, and the temporary folder goes last, after everything that uses its path.
    QTemporaryDir m_sourceDir;
    std::unique_ptr<ModelSourceFixture> m_source;
    std::unique_ptr<FileHttpServer> m_server;
    std::unique_ptr<BackendProcess> m_backend;
    // Kept as a member because the resume test needs both its size, to choose the cut, and its
    // exact bytes, to compare the installed file.
    const QByteArray m_big = randomBytes(3 * 1024 * 1024, 7);

    // A job that is not in the backend's list gives an empty object. The removal check relies on
    // this, and conditions passed to waitFor must cope with it.
    QJsonObject jobNow(const QString &jobId)
    {
        for (const QJsonValue &v :
             m_backend->get(QStringLiteral("/api/download/jobs")).json.toArray()) {
            if (v[QStringLiteral("id")].toString() == jobId)
                return v.toObject();
        }
        return {};
    }

    // Asks the backend for the job again and again until the condition holds or 30 seconds pass,
    // and returns the job as last seen in both cases. A return therefore proves nothing by itself:
    // check the state afterwards.
    QJsonObject waitFor(const QString &jobId,
                        const std::function<bool(const QJsonObject &)> &condition)
    {
        QJsonObject job;
        // The caller checks the job it gets back, which says more than a timeout.
        [[maybe_unused]] const bool met = QTest::qWaitFor(
            [&] {
                job = jobNow(jobId);
                return condition(job);
            },
            30000);
        return job;
    }

    // A job without a state, such as the empty object for an unknown id, compares as an empty
    // string and so matches none of the names used here.
    static bool inState(const QJsonObject &job, const char *state)
    {
        return job.value(QStringLiteral("state")).toString() == QLatin1String(state);
    }

    // Returns the id of the new job without waiting for it. The status is not looked at: an answer
    // without an id gives an empty string, and the test then fails on the job it waits for.
    QString startDownload(const QString &sourceId, const QString &modelId)
    {
        const HttpResult r
            = m_backend->post(QStringLiteral("/api/download"),
                              QJsonObject { { QStringLiteral("sourceId"), sourceId },
                                            { QStringLiteral("modelId"), modelId } });
        return r.json[QStringLiteral("id")].toString();
    }

    QStringList installedIds()
    {
        QStringList ids;
        for (const QJsonValue &v : m_backend->get(QStringLiteral("/api/models")).json.toArray())
            ids.append(v[QStringLiteral("id")].toString());
        return ids;
    }

    // Only builds the path; the folder need not exist, which lets tests use it to check that
    // nothing was installed.
    QString modelFolder(const QString &id) const
    {
        return m_backend->dataRoot() + QStringLiteral("/model/") + id;
    }

private Q_SLOTS:
    // Sets up five models offered twice from the same folder: directly as the source "samples" and
    // through the HTTP server as "web". The offline test counts these models, so adding one here
    // changes the number it expects.
    void initTestCase()
    {
        QVERIFY(m_sourceDir.isValid());
        m_source = std::make_unique<ModelSourceFixture>(m_sourceDir.path());
        m_source->addModel(QStringLiteral("big"),
                           { { QStringLiteral("index.html"), "<html>big</html>" },
                             { QStringLiteral("data.bin"), m_big } });
        m_source->addModel(QStringLiteral("slow"),
                           { { QStringLiteral("index.html"), "<html>slow</html>" },
                             { QStringLiteral("data.bin"), randomBytes(2 * 1024 * 1024, 8) } });
        ModelSourceFixture::Options corrupt;
        corrupt.corruptFile = QStringLiteral("index.html");
        m_source->addModel(QStringLiteral("bad"),
                           { { QStringLiteral("index.html"), "<html>bad</html>" } }, corrupt);
        m_source->addModel(QStringLiteral("gamma"),
                           { { QStringLiteral("index.html"), "<html>gamma 1</html>" } });
        // The file on the source is larger than its manifest says.
        m_source->addModel(QStringLiteral("oversized"),
                           { { QStringLiteral("index.html"), "<html>oversized</html>" },
                             { QStringLiteral("data.bin"), randomBytes(1024 * 1024, 9) } });
        // The file grows only after addModel has described it, so the manifest still promises 1
        // MiB while the file holds 3 MiB. Appending before that call would leave nothing to
        // refuse.
        QFile grown(m_sourceDir.path() + QStringLiteral("/model/oversized/data.bin"));
        QVERIFY(grown.open(QIODevice::Append));
        QCOMPARE(grown.write(randomBytes(2 * 1024 * 1024, 10)), 2 * 1024 * 1024);
        // Closing flushes the appended bytes, so both sources see the full length from the first
        // download on.
        grown.close();
        m_server = std::make_unique<FileHttpServer>(m_sourceDir.path());
        QVERIFY(m_server->start());

        m_backend = std::make_unique<BackendProcess>();
        // The settings are written before the backend starts, and after the server has, since its
        // base URL goes into them. The language is fixed to English because later tests compare
        // the text of error messages.
        m_backend->writeSettings(QJsonObject {
            { QStringLiteral("language"), QStringLiteral("en") },
            { QStringLiteral("updateRepository"), m_source->fileUrl() },
            { QStringLiteral("sources"),
              QJsonArray { QJsonObject { { QStringLiteral("id"), QStringLiteral("samples") },
                                         { QStringLiteral("url"), m_source->fileUrl() } },
                           QJsonObject { { QStringLiteral("id"), QStringLiteral("web") },
                                         { QStringLiteral("name"), QStringLiteral("Web") },
                                         { QStringLiteral("url"), m_server->baseUrl() } } } } });
        QVERIFY(m_backend->start());
    }

    void aDownloadCutOffHalfwayResumesOnRetry_data()
    {
        QTest::addColumn<bool>("serverHonoursRanges");
        QTest::newRow("server honours ranges") << true;
        QTest::newRow("server ignores ranges") << false;
    }
    // Covers both ways a retry can go on after a cut, and ends each time with a byte-for-byte
    // comparison of the installed file.
    void aDownloadCutOffHalfwayResumesOnRetry()
    {
        QFETCH(bool, serverHonoursRanges);
        m_server->setRangesSupported(serverHonoursRanges);
        // The second row finds the model installed by the first. Without removing it, the check
        // that a failed download installs nothing would see the old copy.
        QDir(modelFolder(QStringLiteral("big"))).removeRecursively();
        // The server's request log spans all tests, so the count is taken here to look only at the
        // requests of this row.
        const int requestsBefore = int(m_server->requests().size());
        const qint64 half = m_big.size() / 2;
        // Must be set before the download starts. The cut comes after 1572864 of 3145728 bytes and
        // happens once, so the retry can get through.
        m_server->cutOffOnce(QStringLiteral("/model/big/data.bin"), half);
        const QString jobId = startDownload(QStringLiteral("web"), QStringLiteral("big"));
        QJsonObject job = waitFor(jobId, [](const QJsonObject &j) { return inState(j, "Failed"); });
        QCOMPARE(ReplyShapes::problem(job, Record::Job), QString());
        QCOMPARE(job.value(QStringLiteral("state")).toString(), QStringLiteral("Failed"));
        QVERIFY(job.value(QStringLiteral("canRetry")).toBool());
        QVERIFY(!job.value(QStringLiteral("isActive")).toBool());
        QVERIFY(!job.value(QStringLiteral("error")).toString().isEmpty());
        QVERIFY(!installedIds().contains(QStringLiteral("big")));

        // A retry goes on under the same job id, so the wait below follows the same entry from
        // "Failed" to "Completed".
        const HttpResult retried
            = m_backend->post(QStringLiteral("/api/download/%1/retry").arg(jobId));
        QCOMPARE(retried.status, 200);
        QCOMPARE(ReplyShapes::problem(retried.json, Record::Job), QString());
        job = waitFor(jobId, [](const QJsonObject &j) { return inState(j, "Completed"); });
        QCOMPARE(job.value(QStringLiteral("state")).toString(), QStringLiteral("Completed"));

        // The retry asked only for what was missing, from where the cut happened;
        // a server that answers with the whole file instead is taken from the start.
        QByteArray lastRange;
        // Each match overwrites the one before, leaving the range of the latest request for the
        // file, which is the one the retry made.
        for (const auto &request : m_server->requests().mid(requestsBefore)) {
            if (request.path == u"/model/big/data.bin")
                lastRange = request.range;
        }
        if (serverHonoursRanges) {
            QVERIFY2(lastRange.startsWith("bytes="), lastRange.constData());
            // Takes the number between "bytes=" and the closing dash: "bytes=1572864-" has 14
            // characters, so 7 are read from position 6. A range with an end, such as "bytes=5-9",
            // does not parse and gives 0, which the next check rejects.
            const qint64 resumedFrom = lastRange.mid(6, lastRange.size() - 7).toLongLong();
            // Zero would mean starting over, and more than half would skip bytes the server never
            // sent. Less than half is accepted, as not every byte sent need have been kept before
            // the connection broke.
            QVERIFY2(resumedFrom > 0 && resumedFrom <= half, lastRange.constData());
        }
        // Catches a wrong join of the two parts. Adding a whole-file answer to the kept half, for
        // example, would give 4718592 bytes instead of 3145728.
        QCOMPARE(fileBytes(modelFolder(QStringLiteral("big")) + QStringLiteral("/data.bin")),
                 m_big);
        QVERIFY(installedIds().contains(QStringLiteral("big")));
        // The server is shared, so the tests that follow get it back with ranges switched on.
        m_server->setRangesSupported(true);
    }

    void cancelStopsATransferMidFile()
    {
        // The stall comes after 256 KiB of a 2 MiB file, about 12 percent. That is enough for
        // progress to pass the 0.05 waited for below, yet the job cannot finish before it is
        // cancelled.
        m_server->stallAfter(QStringLiteral("/model/slow/data.bin"), 256 * 1024);
        const QString jobId = startDownload(QStringLiteral("web"), QStringLiteral("slow"));
        QJsonObject job = waitFor(jobId, [](const QJsonObject &j) {
            return j.value(QStringLiteral("progress")).toDouble() > 0.05;
        });
        QCOMPARE(job.value(QStringLiteral("state")).toString(), QStringLiteral("Downloading"));
        QVERIFY(job.value(QStringLiteral("isActive")).toBool());
        QVERIFY2(job.value(QStringLiteral("detailText")).toString().contains(u'/'),
                 qPrintable(job.value(QStringLiteral("detailText")).toString()));

        const HttpResult canceled
            = m_backend->post(QStringLiteral("/api/download/%1/cancel").arg(jobId));
        QCOMPARE(canceled.status, 200);
        // Read from the answer to the cancel request itself, without polling: the job must already
        // be cancelled when the backend replies.
        QCOMPARE(canceled.json[QStringLiteral("state")].toString(), QStringLiteral("Canceled"));
        QCOMPARE(canceled.json[QStringLiteral("isActive")].toBool(), false);
        QCOMPARE(canceled.json[QStringLiteral("canRetry")].toBool(), true);
        // The backend hangs up on the server instead of waiting for more bytes.
        QTRY_COMPARE_WITH_TIMEOUT(m_server->openConnections(), 0, 10000);
        QVERIFY(!installedIds().contains(QStringLiteral("slow")));

        const HttpResult removed
            = m_backend->post(QStringLiteral("/api/download/%1/remove").arg(jobId));
        QCOMPARE(removed.status, 200);
        QVERIFY(jobNow(jobId).isEmpty());
        // The staging folder is polled for up to 10 seconds, as the partial files may still be on
        // their way out when the remove request is answered.
        QTRY_VERIFY_WITH_TIMEOUT(QDir(m_backend->dataRoot() + QStringLiteral("/staging"))
                                     .entryList(QDir::NoDotAndDotDot | QDir::AllEntries)
                                     .isEmpty(),
                                 10000);
    }

    void aCorruptedFileFailsAndInstallsNothing_data()
    {
        QTest::addColumn<QString>("sourceId");
        QTest::newRow("over http") << "web";
        QTest::newRow("from a folder") << "samples";
    }
    void aCorruptedFileFailsAndInstallsNothing()
    {
        QFETCH(QString, sourceId);
        const QString jobId = startDownload(sourceId, QStringLiteral("bad"));
        // A missing "isActive" counts as active, so a job not yet listed keeps the wait going
        // instead of passing for a finished one.
        const QJsonObject job = waitFor(jobId, [](const QJsonObject &j) {
            return !j.value(QStringLiteral("isActive")).toBool(true);
        });
        QCOMPARE(job.value(QStringLiteral("state")).toString(), QStringLiteral("Failed"));
        // Checking the text as well as the state tells a checksum mismatch from other failures,
        // such as a lost connection, that would also end in "Failed".
        QVERIFY2(
            job.value(QStringLiteral("error"))
                    .toString()
                    .startsWith(QStringLiteral("Verification failed: "))
                && job.value(QStringLiteral("error")).toString().contains(QStringLiteral("sha256")),
            qPrintable(job.value(QStringLiteral("error")).toString()));
        QVERIFY(!installedIds().contains(QStringLiteral("bad")));
        // Looks at the disk as well as the list, since a leftover folder could go unnoticed if the
        // backend merely did not list it.
        QVERIFY(!QFileInfo::exists(modelFolder(QStringLiteral("bad"))));
        QCOMPARE(m_backend->post(QStringLiteral("/api/download/%1/remove").arg(jobId)).status, 200);
    }

    void aFileLargerThanPromisedIsRefusedEarly_data()
    {
        QTest::addColumn<QString>("sourceId");
        QTest::newRow("over http") << "web";
        QTest::newRow("from a folder") << "samples";
    }
    void aFileLargerThanPromisedIsRefusedEarly()
    {
        QFETCH(QString, sourceId);
        // The server holds back the end of the file: only a client that refuses the
        // file as soon as it passes its promised size gets to an answer.
        m_server->stallAfter(QStringLiteral("/model/oversized/data.bin"), 1024 * 1024 + 256 * 1024);
        // Over HTTP the server falls silent at 1310720 bytes, past the promised 1048576 but short
        // of the real 3145728. A client that checked the size only at the end would still be
        // active when the wait runs out. The folder row does not go through the server, so the
        // stall has no part in it.
        const QString jobId = startDownload(sourceId, QStringLiteral("oversized"));
        const QJsonObject job = waitFor(jobId, [](const QJsonObject &j) {
            return !j.value(QStringLiteral("isActive")).toBool(true);
        });
        QCOMPARE(job.value(QStringLiteral("state")).toString(), QStringLiteral("Failed"));
        QVERIFY2(job.value(QStringLiteral("error"))
                     .toString()
                     .contains(QStringLiteral("larger than the manifest says")),
                 qPrintable(job.value(QStringLiteral("error")).toString()));
        QVERIFY(!installedIds().contains(QStringLiteral("oversized")));
        QCOMPARE(m_backend->post(QStringLiteral("/api/download/%1/remove").arg(jobId)).status, 200);
        QTRY_COMPARE_WITH_TIMEOUT(m_server->openConnections(), 0, 10000);
    }

    // Installs the first version from the folder source, then publishes a newer one under the same
    // id, so the order of the steps matters: the download must complete before the source changes.
    void anUpdateCheckReplacesAnOlderVersion()
    {
        const QString jobId = startDownload(QStringLiteral("samples"), QStringLiteral("gamma"));
        QVERIFY(
            inState(waitFor(jobId, [](const QJsonObject &j) { return inState(j, "Completed"); }),
                    "Completed"));
        QCOMPARE(fileBytes(modelFolder(QStringLiteral("gamma")) + QStringLiteral("/index.html")),
                 QByteArray("<html>gamma 1</html>"));

        ModelSourceFixture::Options newer;
        newer.version = QStringLiteral("1.1.0");
        m_source->addModel(QStringLiteral("gamma"),
                           { { QStringLiteral("index.html"), "<html>gamma 1.1</html>" },
                             { QStringLiteral("extra.js"), "var x = 1;" } },
                           newer);
        const HttpResult r = m_backend->post(QStringLiteral("/api/update/check"),
                                             QJsonObject { { QStringLiteral("force"), true } });
        QCOMPARE(r.status, 200);
        QCOMPARE(ReplyShapes::problem(r.json, Record::UpdateCheck), QString());
        // Exactly one: models left installed by earlier tests, such as "big", have not changed on
        // the source and must not be counted.
        QCOMPARE(r.json[QStringLiteral("updatedModels")].toInt(), 1);
        QCOMPARE(r.json[QStringLiteral("modelNames")].toArray(),
                 QJsonArray { QStringLiteral("Model gamma") });
        QCOMPARE(fileBytes(modelFolder(QStringLiteral("gamma")) + QStringLiteral("/index.html")),
                 QByteArray("<html>gamma 1.1</html>"));
        for (const QJsonValue &v : m_backend->get(QStringLiteral("/api/models")).json.toArray()) {
            if (v[QStringLiteral("id")].toString() == u"gamma")
                QCOMPARE(v[QStringLiteral("version")].toString(), QStringLiteral("1.1.0"));
        }
        // A second check finds nothing newer.
        QCOMPARE(m_backend
                     ->post(QStringLiteral("/api/update/check"),
                            QJsonObject { { QStringLiteral("force"), true } })
                     .json[QStringLiteral("updatedModels")]
                     .toInt(),
                 0);
    }

    // Has to stay last among the tests that use the server, because it stops it and does not start
    // it again.
    void anOfflineSourceIsAnsweredFromItsCache()
    {
        const QString path = QStringLiteral("/api/remote/models?sourceId=web&force=false");
        HttpResult r = m_backend->get(path);
        QCOMPARE(r.status, 200);
        QCOMPARE(r.json[QStringLiteral("fromCache")].toBool(), false);
        const QJsonArray online = r.json[QStringLiteral("models")].toArray();
        // The five models of initTestCase; "gamma" was published twice under one id and counts
        // once. This first answer also fills the cache that the second request falls back on.
        QCOMPARE(online.size(), 5);

        m_server->stop();
        r = m_backend->get(path);
        QCOMPARE(r.status, 200);
        QCOMPARE(ReplyShapes::problem(r.json, Record::SourceIndex), QString());
        QCOMPARE(r.json[QStringLiteral("fromCache")].toBool(), true);
        // The whole list is compared, so the cached answer must carry the same details as the
        // online one and not just the same number of models.
        QCOMPARE(r.json[QStringLiteral("models")].toArray(), online);

        // A source that was never reached has no copy to fall back on.
        QCOMPARE(m_backend
                     ->post(QStringLiteral("/api/settings"),
                            QJsonObject { { QStringLiteral("language"), QStringLiteral("en") } })
                     .status,
                 200);
        // A separate backend that has never read this source, pointed at the stopped server. The
        // shared backend would answer from its cache and never reach the error.
        BackendProcess fresh;
        fresh.writeSettings(QJsonObject {
            { QStringLiteral("language"), QStringLiteral("en") },
            { QStringLiteral("sources"),
              QJsonArray { QJsonObject { { QStringLiteral("id"), QStringLiteral("web") },
                                         { QStringLiteral("url"), m_server->baseUrl() } } } } });
        // The backend must start even though its only source is unreachable; the failure belongs
        // to the request that needs the source.
        QVERIFY(fresh.start());
        r = fresh.get(path);
        QCOMPARE(r.status, 502);
        QVERIFY(r.json[QStringLiteral("message")].toString().contains(
            QStringLiteral("cannot be read")));
    }
};

// Runs the tests with a QCoreApplication, which gives them an event loop without needing a
// display.
QTEST_GUILESS_MAIN(TestBackendDownloads)
#include "test_backend_downloads.moc"
