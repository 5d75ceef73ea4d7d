/*
 * Starts a real backend process on settings written beforehand and checks what its start-up check
 * does to the model library. Each test writes the settings first, then starts the backend, reads
 * the library and the download jobs over HTTP, and expects the process to end with 0. A second
 * start of the same BackendProcess stands for the next day in the same home. One model source with
 * alpha and beta is built in initTestCase and shared by the first two tests; the update test makes
 * two sources of its own.
 */
#include "support/backend_process.h"
#include "support/model_source_fixture.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonObject>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <QtTest>

using namespace orvy;

namespace {

// The tests run with the start-up check off; these turn it on.
QProcessEnvironment checkOn()
{
    QProcessEnvironment env;
    env.insert(QStringLiteral("ORVY_BACKEND_STARTUP_CHECK"), QStringLiteral("on"));
    return env;
}

// The source id is "samples" whatever the URL, so a test can write these settings again with
// another URL and move the same source to a new folder.
QJsonObject builtInSourceAt(const QString &url, bool autoUpdate = true)
{
    return { { QStringLiteral("language"), QStringLiteral("en") },
             { QStringLiteral("autoUpdateOnStartup"), autoUpdate },
             { QStringLiteral("sources"),
               QJsonArray { QJsonObject { { QStringLiteral("id"), QStringLiteral("samples") },
                                          { QStringLiteral("url"), url } } } } };
}

QStringList installed(BackendProcess &backend)
{
    QStringList models;
    for (const QJsonValue &m : backend.get(QStringLiteral("/api/models")).json.toArray())
        models.append(m[QStringLiteral("id")].toString() + u'@'
                      + m[QStringLiteral("version")].toString());
    models.sort();
    return models;
}

QStringList jobStates(BackendProcess &backend)
{
    QStringList states;
    for (const QJsonValue &j : backend.get(QStringLiteral("/api/download/jobs")).json.toArray())
        states.append(j[QStringLiteral("state")].toString());
    return states;
}

// One small page shared by the models here, so that they differ by id and version alone.
const QMap<QString, QByteArray> kFiles { { QStringLiteral("index.html"), "<html>model</html>" } };

} // namespace

class TestBackendStartupCheck : public QObject
{
    Q_OBJECT

    QTemporaryDir m_sourceDir;
    // Declared after m_sourceDir, so it is destroyed before the folder it was given is removed.
    std::unique_ptr<ModelSourceFixture> m_source;

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_sourceDir.isValid());
        m_source = std::make_unique<ModelSourceFixture>(m_sourceDir.path());
        m_source->addModel(QStringLiteral("alpha"), kFiles);
        m_source->addModel(QStringLiteral("beta"), kFiles);
    }

    void aNewHomeHasTheBuiltInModelsAtItsFirstListing()
    {
        BackendProcess backend;
        backend.writeSettings(builtInSourceAt(m_source->fileUrl()));
        QVERIFY2(backend.start(checkOn()), backend.output().constData());
        // Asked at once: the listing waits for the first models.
        QCOMPARE(installed(backend),
                 (QStringList { QStringLiteral("alpha@1.0.0"), QStringLiteral("beta@1.0.0") }));
        // No waiting here either: the listing above has already held until both downloads were
        // done.
        QCOMPARE(jobStates(backend),
                 (QStringList { QStringLiteral("Completed"), QStringLiteral("Completed") }));
        // This marker separates a new home from one whose library is merely empty; the second
        // start below relies on that difference.
        QVERIFY(QFile::exists(backend.dataRoot() + QStringLiteral("/first-models-installed")));

        // A library emptied on purpose stays empty at the next start.
        QCOMPARE(backend.del(QStringLiteral("/api/models/alpha")).status, 200);
        QCOMPARE(backend.del(QStringLiteral("/api/models/beta")).status, 200);
        QCOMPARE(backend.terminate(), 0);
        QVERIFY(backend.start(checkOn()));
        QCOMPARE(installed(backend), QStringList());
        // The job list starts empty again, so a new download at this start would show up here.
        QCOMPARE(jobStates(backend), QStringList());
        QCOMPARE(backend.terminate(), 0);
    }

    void nothingHappensWhenTheSettingIsOff()
    {
        BackendProcess backend;
        // The check is on in the environment but off in the settings, which shows that the setting
        // alone is enough to stop it.
        backend.writeSettings(builtInSourceAt(m_source->fileUrl(), false));
        QVERIFY(backend.start(checkOn()));
        QCOMPARE(installed(backend), QStringList());
        QCOMPARE(jobStates(backend), QStringList());
        QVERIFY(!QFile::exists(backend.dataRoot() + QStringLiteral("/first-models-installed")));
        QCOMPARE(backend.terminate(), 0);
    }

    void installedModelsAreBroughtUpToDate()
    {
        QTemporaryDir olderDir;
        ModelSourceFixture older(olderDir.path());
        older.addModel(QStringLiteral("gamma"), kFiles);
        BackendProcess backend;
        backend.writeSettings(builtInSourceAt(older.fileUrl()));
        // Started without checkOn(), so gamma arrives through the explicit download below and not
        // through the check.
        QVERIFY(backend.start());
        backend.post(QStringLiteral("/api/download"),
                     QJsonObject { { QStringLiteral("sourceId"), QStringLiteral("samples") },
                                   { QStringLiteral("modelId"), QStringLiteral("gamma") } });
        // The request only starts a job, so the listing is polled for up to 30 seconds.
        QTRY_COMPARE_WITH_TIMEOUT(installed(backend), QStringList { QStringLiteral("gamma@1.0.0") },
                                  30000);
        QCOMPARE(backend.terminate(), 0);

        QTemporaryDir newerDir;
        ModelSourceFixture newer(newerDir.path());
        ModelSourceFixture::Options version2;
        version2.version = QStringLiteral("2.0.0");
        newer.addModel(QStringLiteral("gamma"), kFiles, version2);
        newer.addModel(QStringLiteral("delta"), kFiles);
        backend.writeSettings(builtInSourceAt(newer.fileUrl()));
        QVERIFY(backend.start(checkOn()));
        // Updated, and nothing added: this home has had its models.
        QTRY_COMPARE_WITH_TIMEOUT(installed(backend), QStringList { QStringLiteral("gamma@2.0.0") },
                                  30000);
        QCOMPARE(backend.terminate(), 0);
    }
};

QTEST_GUILESS_MAIN(TestBackendStartupCheck)
#include "test_backend_startup_check.moc"
