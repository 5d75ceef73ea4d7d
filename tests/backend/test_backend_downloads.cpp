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

using ReplyShapes::Record;

namespace {

QByteArray randomBytes(qsizetype size, quint32 seed)
{
    QByteArray bytes(size, Qt::Uninitialized);
    QRandomGenerator generator(seed);
    generator.fillRange(reinterpret_cast<quint32 *>(bytes.data()), size / 4);
    return bytes;
}

QByteArray fileBytes(const QString &path)
{
    QFile f(path);
    f.open(QIODevice::ReadOnly);
    return f.readAll();
}

} // namespace

class TestBackendDownloads : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir sourceDir_;
    std::unique_ptr<ModelSourceFixture> source_;
    std::unique_ptr<FileHttpServer> server_;
    std::unique_ptr<BackendProcess> backend_;
    const QByteArray big_ = randomBytes(3 * 1024 * 1024, 7);

    QJsonObject jobNow(const QString &jobId)
    {
        for (const QJsonValue &v : backend_->get(QStringLiteral("/api/download/jobs")).json.toArray()) {
            if (v[QStringLiteral("id")].toString() == jobId)
                return v.toObject();
        }
        return {};
    }

    QJsonObject waitFor(const QString &jobId, const std::function<bool(const QJsonObject &)> &condition)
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

    static bool inState(const QJsonObject &job, const char *state)
    {
        return job.value(QStringLiteral("state")).toString() == QLatin1String(state);
    }

    QString startDownload(const QString &sourceId, const QString &modelId)
    {
        const HttpResult r = backend_->post(QStringLiteral("/api/download"),
                                            QJsonObject{{QStringLiteral("sourceId"), sourceId},
                                                        {QStringLiteral("modelId"), modelId}});
        return r.json[QStringLiteral("id")].toString();
    }

    QStringList installedIds()
    {
        QStringList ids;
        for (const QJsonValue &v : backend_->get(QStringLiteral("/api/models")).json.toArray())
            ids.append(v[QStringLiteral("id")].toString());
        return ids;
    }

    QString modelFolder(const QString &id) const { return backend_->dataRoot() + QStringLiteral("/model/") + id; }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(sourceDir_.isValid());
        source_ = std::make_unique<ModelSourceFixture>(sourceDir_.path());
        source_->addModel(QStringLiteral("big"), {{QStringLiteral("index.html"), "<html>big</html>"},
                                                  {QStringLiteral("data.bin"), big_}});
        source_->addModel(QStringLiteral("slow"), {{QStringLiteral("index.html"), "<html>slow</html>"},
                                                   {QStringLiteral("data.bin"), randomBytes(2 * 1024 * 1024, 8)}});
        ModelSourceFixture::Options corrupt;
        corrupt.corruptFile = QStringLiteral("index.html");
        source_->addModel(QStringLiteral("bad"), {{QStringLiteral("index.html"), "<html>bad</html>"}}, corrupt);
        source_->addModel(QStringLiteral("gamma"), {{QStringLiteral("index.html"), "<html>gamma 1</html>"}});
        // The file on the source is larger than its manifest says.
        source_->addModel(QStringLiteral("oversized"), {{QStringLiteral("index.html"), "<html>oversized</html>"},
                                                        {QStringLiteral("data.bin"), randomBytes(1024 * 1024, 9)}});
        QFile grown(sourceDir_.path() + QStringLiteral("/model/oversized/data.bin"));
        QVERIFY(grown.open(QIODevice::Append));
        QCOMPARE(grown.write(randomBytes(2 * 1024 * 1024, 10)), 2 * 1024 * 1024);
        grown.close();
        server_ = std::make_unique<FileHttpServer>(sourceDir_.path());
        QVERIFY(server_->start());

        backend_ = std::make_unique<BackendProcess>();
        backend_->writeSettings(QJsonObject{
            {QStringLiteral("language"), QStringLiteral("en")},
            {QStringLiteral("updateRepository"), source_->fileUrl()},
            {QStringLiteral("sources"),
             QJsonArray{QJsonObject{{QStringLiteral("id"), QStringLiteral("samples")}, {QStringLiteral("url"), source_->fileUrl()}},
                        QJsonObject{{QStringLiteral("id"), QStringLiteral("web")}, {QStringLiteral("name"), QStringLiteral("Web")},
                                    {QStringLiteral("url"), server_->baseUrl()}}}}});
        QVERIFY(backend_->start());
    }

    void aDownloadCutOffHalfwayResumesOnRetry_data()
    {
        QTest::addColumn<bool>("serverHonoursRanges");
        QTest::newRow("server honours ranges") << true;
        QTest::newRow("server ignores ranges") << false;
    }
    void aDownloadCutOffHalfwayResumesOnRetry()
    {
        QFETCH(bool, serverHonoursRanges);
        server_->setRangesSupported(serverHonoursRanges);
        QDir(modelFolder(QStringLiteral("big"))).removeRecursively();
        const int requestsBefore = int(server_->requests().size());
        const qint64 half = big_.size() / 2;
        server_->cutOffOnce(QStringLiteral("/model/big/data.bin"), half);
        const QString jobId = startDownload(QStringLiteral("web"), QStringLiteral("big"));
        QJsonObject job = waitFor(jobId, [](const QJsonObject &j) { return inState(j, "Failed"); });
        QCOMPARE(ReplyShapes::problem(job, Record::Job), QString());
        QCOMPARE(job.value(QStringLiteral("state")).toString(), QStringLiteral("Failed"));
        QVERIFY(job.value(QStringLiteral("canRetry")).toBool());
        QVERIFY(!job.value(QStringLiteral("isActive")).toBool());
        QVERIFY(!job.value(QStringLiteral("error")).toString().isEmpty());
        QVERIFY(!installedIds().contains(QStringLiteral("big")));

        const HttpResult retried = backend_->post(QStringLiteral("/api/download/%1/retry").arg(jobId));
        QCOMPARE(retried.status, 200);
        QCOMPARE(ReplyShapes::problem(retried.json, Record::Job), QString());
        job = waitFor(jobId, [](const QJsonObject &j) { return inState(j, "Completed"); });
        QCOMPARE(job.value(QStringLiteral("state")).toString(), QStringLiteral("Completed"));

        // The retry asked only for what was missing, from where the cut happened;
        // a server that answers with the whole file instead is taken from the start.
        QByteArray lastRange;
        for (const auto &request : server_->requests().mid(requestsBefore)) {
            if (request.path == u"/model/big/data.bin")
                lastRange = request.range;
        }
        if (serverHonoursRanges) {
            QVERIFY2(lastRange.startsWith("bytes="), lastRange.constData());
            const qint64 resumedFrom = lastRange.mid(6, lastRange.size() - 7).toLongLong();
            QVERIFY2(resumedFrom > 0 && resumedFrom <= half, lastRange.constData());
        }
        QCOMPARE(fileBytes(modelFolder(QStringLiteral("big")) + QStringLiteral("/data.bin")), big_);
        QVERIFY(installedIds().contains(QStringLiteral("big")));
        server_->setRangesSupported(true);
    }

    void cancelStopsATransferMidFile()
    {
        server_->stallAfter(QStringLiteral("/model/slow/data.bin"), 256 * 1024);
        const QString jobId = startDownload(QStringLiteral("web"), QStringLiteral("slow"));
        QJsonObject job = waitFor(jobId, [](const QJsonObject &j) {
            return j.value(QStringLiteral("progress")).toDouble() > 0.05;
        });
        QCOMPARE(job.value(QStringLiteral("state")).toString(), QStringLiteral("Downloading"));
        QVERIFY(job.value(QStringLiteral("isActive")).toBool());
        QVERIFY2(job.value(QStringLiteral("detailText")).toString().contains(u'/'), qPrintable(job.value(QStringLiteral("detailText")).toString()));

        const HttpResult canceled = backend_->post(QStringLiteral("/api/download/%1/cancel").arg(jobId));
        QCOMPARE(canceled.status, 200);
        QCOMPARE(canceled.json[QStringLiteral("state")].toString(), QStringLiteral("Canceled"));
        QCOMPARE(canceled.json[QStringLiteral("isActive")].toBool(), false);
        QCOMPARE(canceled.json[QStringLiteral("canRetry")].toBool(), true);
        // The backend hangs up on the server instead of waiting for more bytes.
        QTRY_COMPARE_WITH_TIMEOUT(server_->openConnections(), 0, 10000);
        QVERIFY(!installedIds().contains(QStringLiteral("slow")));

        const HttpResult removed = backend_->post(QStringLiteral("/api/download/%1/remove").arg(jobId));
        QCOMPARE(removed.status, 200);
        QVERIFY(jobNow(jobId).isEmpty());
        QTRY_VERIFY_WITH_TIMEOUT(QDir(backend_->dataRoot() + QStringLiteral("/staging"))
                                     .entryList(QDir::NoDotAndDotDot | QDir::AllEntries).isEmpty(), 10000);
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
        const QJsonObject job = waitFor(jobId, [](const QJsonObject &j) {
            return !j.value(QStringLiteral("isActive")).toBool(true);
        });
        QCOMPARE(job.value(QStringLiteral("state")).toString(), QStringLiteral("Failed"));
        QVERIFY2(job.value(QStringLiteral("error")).toString().startsWith(QStringLiteral("Verification failed: "))
                     && job.value(QStringLiteral("error")).toString().contains(QStringLiteral("sha256")),
                 qPrintable(job.value(QStringLiteral("error")).toString()));
        QVERIFY(!installedIds().contains(QStringLiteral("bad")));
        QVERIFY(!QFileInfo::exists(modelFolder(QStringLiteral("bad"))));
        QCOMPARE(backend_->post(QStringLiteral("/api/download/%1/remove").arg(jobId)).status, 200);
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
        server_->stallAfter(QStringLiteral("/model/oversized/data.bin"), 1024 * 1024 + 256 * 1024);
        const QString jobId = startDownload(sourceId, QStringLiteral("oversized"));
        const QJsonObject job = waitFor(jobId, [](const QJsonObject &j) {
            return !j.value(QStringLiteral("isActive")).toBool(true);
        });
        QCOMPARE(job.value(QStringLiteral("state")).toString(), QStringLiteral("Failed"));
        QVERIFY2(job.value(QStringLiteral("error")).toString().contains(QStringLiteral("larger than the manifest says")),
                 qPrintable(job.value(QStringLiteral("error")).toString()));
        QVERIFY(!installedIds().contains(QStringLiteral("oversized")));
        QCOMPARE(backend_->post(QStringLiteral("/api/download/%1/remove").arg(jobId)).status, 200);
        QTRY_COMPARE_WITH_TIMEOUT(server_->openConnections(), 0, 10000);
    }

    void anUpdateCheckReplacesAnOlderVersion()
    {
        const QString jobId = startDownload(QStringLiteral("samples"), QStringLiteral("gamma"));
        QVERIFY(inState(waitFor(jobId, [](const QJsonObject &j) { return inState(j, "Completed"); }), "Completed"));
        QCOMPARE(fileBytes(modelFolder(QStringLiteral("gamma")) + QStringLiteral("/index.html")), QByteArray("<html>gamma 1</html>"));

        ModelSourceFixture::Options newer;
        newer.version = QStringLiteral("1.1.0");
        source_->addModel(QStringLiteral("gamma"), {{QStringLiteral("index.html"), "<html>gamma 1.1</html>"},
                                                    {QStringLiteral("extra.js"), "var x = 1;"}}, newer);
        const HttpResult r = backend_->post(QStringLiteral("/api/update/check"), QJsonObject{{QStringLiteral("force"), true}});
        QCOMPARE(r.status, 200);
        QCOMPARE(ReplyShapes::problem(r.json, Record::UpdateCheck), QString());
        QCOMPARE(r.json[QStringLiteral("updatedModels")].toInt(), 1);
        QCOMPARE(r.json[QStringLiteral("modelNames")].toArray(), QJsonArray{QStringLiteral("Model gamma")});
        QCOMPARE(fileBytes(modelFolder(QStringLiteral("gamma")) + QStringLiteral("/index.html")), QByteArray("<html>gamma 1.1</html>"));
        for (const QJsonValue &v : backend_->get(QStringLiteral("/api/models")).json.toArray()) {
            if (v[QStringLiteral("id")].toString() == u"gamma")
                QCOMPARE(v[QStringLiteral("version")].toString(), QStringLiteral("1.1.0"));
        }
        // A second check finds nothing newer.
        QCOMPARE(backend_->post(QStringLiteral("/api/update/check"), QJsonObject{{QStringLiteral("force"), true}})
                     .json[QStringLiteral("updatedModels")].toInt(), 0);
    }

    void anOfflineSourceIsAnsweredFromItsCache()
    {
        const QString path = QStringLiteral("/api/remote/models?sourceId=web&force=false");
        HttpResult r = backend_->get(path);
        QCOMPARE(r.status, 200);
        QCOMPARE(r.json[QStringLiteral("fromCache")].toBool(), false);
        const QJsonArray online = r.json[QStringLiteral("models")].toArray();
        QCOMPARE(online.size(), 5);

        server_->stop();
        r = backend_->get(path);
        QCOMPARE(r.status, 200);
        QCOMPARE(ReplyShapes::problem(r.json, Record::SourceIndex), QString());
        QCOMPARE(r.json[QStringLiteral("fromCache")].toBool(), true);
        QCOMPARE(r.json[QStringLiteral("models")].toArray(), online);

        // A source that was never reached has no copy to fall back on.
        QCOMPARE(backend_->post(QStringLiteral("/api/settings"), QJsonObject{{QStringLiteral("language"), QStringLiteral("en")}}).status, 200);
        BackendProcess fresh;
        fresh.writeSettings(QJsonObject{{QStringLiteral("language"), QStringLiteral("en")},
                                        {QStringLiteral("sources"),
                                         QJsonArray{QJsonObject{{QStringLiteral("id"), QStringLiteral("web")},
                                                                {QStringLiteral("url"), server_->baseUrl()}}}}});
        QVERIFY(fresh.start());
        r = fresh.get(path);
        QCOMPARE(r.status, 502);
        QVERIFY(r.json[QStringLiteral("message")].toString().contains(QStringLiteral("cannot be read")));
    }
};

QTEST_GUILESS_MAIN(TestBackendDownloads)
#include "test_backend_downloads.moc"
