// The backend when the disk fails it, and when it died half-way through
// replacing a model: whatever went wrong, the good copy on disk survives and
// the failure is reported as one, never as success.
#include "support/backend_process.h"
#include "support/model_source_fixture.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonObject>
#include <QSysInfo>
#include <QTemporaryDir>
#include <QTest>

using namespace orvy;

namespace {

QByteArray fileBytes(const QString &path)
{
    QFile f(path);
    f.open(QIODevice::ReadOnly);
    return f.readAll();
}

void writeFile(const QString &path, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    if (f.open(QIODevice::WriteOnly))
        f.write(bytes);
}

// The limit every test here runs under: the endpoint file fits, a settings
// file or manifest padded past it does not.
constexpr qint64 kFileSizeLimit = 2048;

} // namespace

class TestBackendDiskFaults : public QObject
{
    Q_OBJECT

    QTemporaryDir m_sourceDir;
    std::unique_ptr<ModelSourceFixture> m_source;

    // A backend whose home has been set up by one ordinary run (database,
    // folders), with the given settings and sources.
    std::unique_ptr<BackendProcess> preparedBackend(QJsonObject settings = {})
    {
        auto backend = std::make_unique<BackendProcess>();
        settings.insert(QStringLiteral("language"), QStringLiteral("en"));
        settings.insert(
            QStringLiteral("sources"),
            QJsonArray { QJsonObject { { QStringLiteral("id"), QStringLiteral("samples") },
                                       { QStringLiteral("url"), m_source->fileUrl() } } });
        backend->writeSettings(settings);
        if (!backend->start() || backend->terminate() != 0)
            return nullptr;
        return backend;
    }

    QJsonObject waitForJob(BackendProcess &backend, const QString &jobId)
    {
        QJsonObject job;
        [[maybe_unused]] const bool done = QTest::qWaitFor(
            [&] {
                for (const QJsonValue &v :
                     backend.get(QStringLiteral("/api/download/jobs")).json.toArray()) {
                    if (v[QStringLiteral("id")].toString() == jobId)
                        job = v.toObject();
                }
                return !job.value(QStringLiteral("isActive")).toBool(true);
            },
            30000);
        return job;
    }

    QString startDownload(BackendProcess &backend, const QString &modelId)
    {
        return backend
            .post(QStringLiteral("/api/download"),
                  QJsonObject { { QStringLiteral("sourceId"), QStringLiteral("samples") },
                                { QStringLiteral("modelId"), modelId } })
            .json[QStringLiteral("id")]
            .toString();
    }

    QStringList installedIds(BackendProcess &backend)
    {
        QStringList ids;
        for (const QJsonValue &v : backend.get(QStringLiteral("/api/models")).json.toArray())
            ids.append(v[QStringLiteral("id")].toString());
        return ids;
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_sourceDir.isValid());
        m_source = std::make_unique<ModelSourceFixture>(m_sourceDir.path());
        m_source->addModel(QStringLiteral("previous"),
                           { { QStringLiteral("index.html"), "<html>previous</html>" } });
        m_source->addModel(QStringLiteral("plain"),
                           { { QStringLiteral("index.html"), "<html>plain</html>" } });
    }

    void aSettingsSaveThatDoesNotFitAnswersAnErrorAndKeepsTheFile()
    {
        // Padding the backend keeps (it saves every member it read), so each
        // save is larger than the disk allows.
        auto backend
            = preparedBackend({ { QStringLiteral("notes"), QString(4 * kFileSizeLimit, u'x') } });
        QVERIFY(backend);
        const QString file = backend->dataRoot() + QStringLiteral("/settings.json");
        const QByteArray before = fileBytes(file);
        QVERIFY(before.size() > kFileSizeLimit);

        backend->setFileSizeLimit(kFileSizeLimit);
        QVERIFY2(backend->start(), backend->output().constData());
        const HttpResult saved = backend->post(QStringLiteral("/api/settings"),
                                               QJsonObject { { QStringLiteral("renderFps"), 30 } });
        QCOMPARE(saved.status, 500);
        const QString message = saved.json[QStringLiteral("message")].toString();
        QVERIFY2(message.contains(QStringLiteral("Cannot save the settings file"))
                     && message.contains(QStringLiteral("File too large")),
                 qPrintable(message));
        QCOMPARE(fileBytes(file), before);
        // Nothing changed in memory either: what is read back is what is on disk.
        QCOMPARE(
            backend->get(QStringLiteral("/api/settings")).json[QStringLiteral("renderFps")].toInt(),
            60);
        QCOMPARE(backend->terminate(), 0);
    }

    void startingWithoutRoomExitsWithAReason_data()
    {
        QTest::addColumn<qint64>("limit");
        QTest::addColumn<QStringList>("reason");
        QTest::newRow("not even the lock file")
            << qint64(16) << QStringList { QStringLiteral("cannot write the lock file") };
        // The lock file holds the process id (up to 7 digits), the program's
        // name, the host name and two ids of 32 and 36 characters, a line each;
        // the endpoint file, with its 64-digit token, is larger.
        const qint64 lockBytes = 8 + 13 + QSysInfo::machineHostName().toUtf8().size() + 1 + 33 + 37;
        // The endpoint file is about 150 bytes: with a host name of 50 characters
        // or more the lock file is as large, and this case cannot be set up.
        if (lockBytes < 140)
            QTest::newRow("room for the lock, not the endpoint file")
                << lockBytes
                << QStringList { QStringLiteral("cannot write"), QStringLiteral("ui-backend.json"),
                                 QStringLiteral("File too large") };
    }

    void startingWithoutRoomExitsWithAReason()
    {
        QFETCH(qint64, limit);
        QFETCH(QStringList, reason);
        auto backend = preparedBackend();
        QVERIFY(backend);
        backend->setFileSizeLimit(limit); // the database and folders exist already
        const qsizetype earlierOutput = backend->output().size();
        QVERIFY(!backend->start());
        const int exitCode = backend->terminate();
        const QString output = QString::fromLocal8Bit(backend->output().mid(earlierOutput));
        // Not the code for a home kept by another backend: a launcher would wait for that.
        QVERIFY2(exitCode == 1, qPrintable(output));
        for (const QString &part : reason)
            QVERIFY2(output.contains(part), qPrintable(output));
        QVERIFY2(!output.contains(QStringLiteral("listening")), qPrintable(output));
        QVERIFY(!QFile::exists(backend->dataRoot() + QStringLiteral("/ui-backend.json")));
    }

    void aManifestThatDoesNotFitFailsTheJobAndKeepsTheInstalledVersion()
    {
        auto backend = preparedBackend();
        QVERIFY(backend);
        QVERIFY(backend->start());
        const QString first = startDownload(*backend, QStringLiteral("plain"));
        QCOMPARE(waitForJob(*backend, first).value(QStringLiteral("state")).toString(),
                 QStringLiteral("Completed"));
        const QString manifestFile
            = backend->dataRoot() + QStringLiteral("/model/plain/plain.json");
        const QByteArray installed = fileBytes(manifestFile);
        QCOMPARE(backend->terminate(), 0);

        // The new version's files fit; its manifest, with a long description, does not.
        ModelSourceFixture::Options newer;
        newer.version = QStringLiteral("2.0.0");
        m_source->addModel(QStringLiteral("plain"),
                           { { QStringLiteral("index.html"), "<html>plain 2</html>" } }, newer);
        const QString remote = m_sourceDir.path() + QStringLiteral("/model/plain/plain.json");
        QByteArray padded = fileBytes(remote);
        padded.replace("\"A test model\"", "\"" + QByteArray(4 * kFileSizeLimit, 'y') + "\"");
        writeFile(remote, padded);

        backend->setFileSizeLimit(kFileSizeLimit);
        QVERIFY2(backend->start(), backend->output().constData());
        const QJsonObject job
            = waitForJob(*backend, startDownload(*backend, QStringLiteral("plain")));
        QCOMPARE(job.value(QStringLiteral("state")).toString(), QStringLiteral("Failed"));
        const QString error = job.value(QStringLiteral("error")).toString();
        QVERIFY2(error.contains(QStringLiteral("manifest"))
                     && error.contains(QStringLiteral("File too large")),
                 qPrintable(error));
        QCOMPARE(fileBytes(manifestFile), installed);
        QVERIFY(installedIds(*backend).contains(QStringLiteral("plain")));
        QCOMPARE(backend->terminate(), 0);
        m_source->addModel(QStringLiteral("plain"),
                           { { QStringLiteral("index.html"), "<html>plain</html>" } });
    }

    void interruptedWritesAreClearedAwayAtStart()
    {
        const auto backend = preparedBackend();
        QVERIFY(backend);
        const QString data = backend->dataRoot();
        // What a backend that died in the middle of replacing these files
        // leaves where the file system has no unnamed temporary files (Qt's
        // writer then names its file after the target, a dot and six letters).
        const QStringList leftovers {
            data + QStringLiteral("/settings.json.kQzPwA"),
            data + QStringLiteral("/ui-backend.json.XyzAbc"),
            data + QStringLiteral("/cache/sources/samples.json.mNoPqR"),
        };
        for (const QString &left : leftovers)
            writeFile(left, "{\"half\":");
        // Names like them that are not our temporary files, or not where we
        // write atomically: they stay.
        const QStringList others {
            data + QStringLiteral("/settings.json.bak"),
            data + QStringLiteral("/settings.json.Abc123"),
            data + QStringLiteral("/notes.txt.Qwerty"),
            data + QStringLiteral("/data/alpha/state.json.Qwerty"),
            data + QStringLiteral("/model/alpha.json.Qwerty"),
        };
        for (const QString &other : others)
            writeFile(other, "keep");
        QVERIFY(QDir().mkpath(data + QStringLiteral("/cache/sources/folder.json.Zyxwvu")));

        QVERIFY(backend->start());
        for (const QString &left : leftovers)
            QVERIFY2(!QFileInfo::exists(left), qPrintable(left));
        for (const QString &other : others)
            QCOMPARE(fileBytes(other), QByteArray("keep"));
        QVERIFY(QFileInfo(data + QStringLiteral("/cache/sources/folder.json.Zyxwvu")).isDir());
        QCOMPARE(backend->get(QStringLiteral("/api/settings")).status, 200);
        QCOMPARE(backend->terminate(), 0);
    }

    void aModelCalledPreviousCanBeInstalledAgain()
    {
        auto backend = preparedBackend();
        QVERIFY(backend);
        QVERIFY(backend->start());
        for (int round = 0; round < 2; ++round) {
            const QJsonObject job
                = waitForJob(*backend, startDownload(*backend, QStringLiteral("previous")));
            QVERIFY2(job.value(QStringLiteral("state")).toString() == QStringLiteral("Completed"),
                     qPrintable(job.value(QStringLiteral("error")).toString()));
            QVERIFY(installedIds(*backend).contains(QStringLiteral("previous")));
        }
        QCOMPARE(fileBytes(backend->dataRoot() + QStringLiteral("/model/previous/index.html")),
                 QByteArray("<html>previous</html>"));
        QCOMPARE(backend->terminate(), 0);
    }

    void aModelMovedAsideWhenTheProcessDiedIsPutBack_data()
    {
        QTest::addColumn<bool>("newVersionInPlace");
        QTest::newRow("died before the new version moved in") << false;
        QTest::newRow("died after it moved in") << true;
    }
    void aModelMovedAsideWhenTheProcessDiedIsPutBack()
    {
        QFETCH(bool, newVersionInPlace);
        auto backend = preparedBackend();
        QVERIFY(backend);
        QVERIFY(backend->start());
        QCOMPARE(waitForJob(*backend, startDownload(*backend, QStringLiteral("plain")))
                     .value(QStringLiteral("state"))
                     .toString(),
                 QStringLiteral("Completed"));
        backend->killHard();

        // What a re-install leaves when the process dies between its two renames:
        // the installed folder waits in the job's staging folder.
        const QString model = backend->dataRoot() + QStringLiteral("/model/plain");
        const QString aside
            = backend->dataRoot() + QStringLiteral("/staging/0123456789abcdef/plain.previous");
        QDir().mkpath(QFileInfo(aside).absolutePath());
        QVERIFY(QDir().rename(model, aside));
        if (newVersionInPlace)
            QVERIFY(QDir(m_sourceDir.path() + QStringLiteral("/model/plain")).exists()
                    && QDir().mkpath(model)
                    && QFile::copy(m_sourceDir.path() + QStringLiteral("/model/plain/plain.json"),
                                   model + QStringLiteral("/plain.json"))
                    && QFile::copy(m_sourceDir.path() + QStringLiteral("/model/plain/index.html"),
                                   model + QStringLiteral("/index.html")));

        QVERIFY(backend->start());
        QVERIFY(installedIds(*backend).contains(QStringLiteral("plain")));
        QCOMPARE(fileBytes(model + QStringLiteral("/index.html")),
                 QByteArray("<html>plain</html>"));
        // Staging is empty again either way.
        QVERIFY(QDir(backend->dataRoot() + QStringLiteral("/staging")).isEmpty());
        QCOMPARE(backend->terminate(), 0);
    }
};

QTEST_GUILESS_MAIN(TestBackendDiskFaults)
#include "test_backend_disk_faults.moc"
