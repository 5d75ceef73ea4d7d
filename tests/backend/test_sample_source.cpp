// The sample source the build lays out next to the programs, installed through the
// real backend from its built-in source: each model comes down whole (so every
// manifest's sizes and sums match what is served), nothing in a model folder is
// left out of its manifest, and every file a model's page loads arrives with it,
// the shared code included.
#include "support/backend_process.h"

#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QSet>
#include <QTest>

using namespace orvy;

namespace {

QByteArray fileBytes(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.readAll();
}

// Every file under a folder, as paths relative to it, without the model's manifest.
QSet<QString> filesUnder(const QString &folder, const QString &manifestName)
{
    QSet<QString> files;
    const QDir root(folder);
    QDirIterator it(folder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = root.relativeFilePath(it.next());
        if (path != manifestName)
            files.insert(path);
    }
    return files;
}

// The local files a page loads: src="…" and href="…" values that name no scheme.
QStringList filesLoadedBy(const QByteArray &page)
{
    static const QRegularExpression reference(QStringLiteral("(?:src|href)=\"([^\":]+)\""));
    QStringList files;
    for (const QRegularExpressionMatch &m : reference.globalMatch(QString::fromUtf8(page)))
        files.append(m.captured(1));
    return files;
}

QString servedSource()
{
    return qEnvironmentVariable("ORVY_BIN_DIR") + QStringLiteral("/samples");
}

} // namespace

class TestSampleSource : public QObject
{
    Q_OBJECT

private:
    BackendProcess m_backend;
    QStringList m_modelIds;

    QJsonObject waitUntilFinished(const QString &jobId)
    {
        QJsonObject job;
        // The caller checks the state it gets back, which says more than a timeout.
        [[maybe_unused]] const bool finished = QTest::qWaitFor(
            [&] {
                for (const QJsonValue &v :
                     m_backend.get(QStringLiteral("/api/download/jobs")).json.toArray()) {
                    if (v[QStringLiteral("id")].toString() == jobId)
                        job = v.toObject();
                }
                const QString state = job.value(QStringLiteral("state")).toString();
                return state == u"Completed" || state == u"Failed" || state == u"Cancelled";
            },
            30000);
        return job;
    }

private Q_SLOTS:
    void initTestCase()
    {
        const QJsonObject index
            = QJsonDocument::fromJson(fileBytes(servedSource() + QStringLiteral("/index.json")))
                  .object();
        for (const QJsonValue &id : index.value(QStringLiteral("models")).toArray())
            m_modelIds.append(id.toString());
        // Every model of the tree is offered, so none of them escapes the checks below.
        QStringList inTree
            = QDir(qEnvironmentVariable("ORVY_SOURCE_DIR") + QStringLiteral("/samples/model"))
                  .entryList(QDir::Dirs | QDir::NoDotAndDotDot);
        QStringList offered = m_modelIds;
        inTree.sort();
        offered.sort();
        QVERIFY(!offered.isEmpty());
        QCOMPARE(offered, inTree);
        // No settings: the backend's built-in source is the folder next to it.
        QVERIFY(m_backend.start());
    }

    void theBuiltInSourceIsCheckedWithTheBuildsKey()
    {
        // The key beside the samples is the one the built-in source's reads are
        // checked with, so the signed path runs wherever the program does.
        const QByteArray key = QByteArray::fromBase64(
            fileBytes(servedSource() + QStringLiteral("/source.pub")).trimmed());
        QCOMPARE(key.size(), 32);
        const QByteArray hex = QCryptographicHash::hash(key, QCryptographicHash::Sha256).toHex();
        const QString fingerprint = QString::fromLatin1(hex.mid(0, 4) + ' ' + hex.mid(4, 4) + ' '
                                                        + hex.mid(8, 4) + ' ' + hex.mid(12, 4));
        const QJsonArray sources = m_backend.get(QStringLiteral("/api/sources")).json.toArray();
        QVERIFY(!sources.isEmpty());
        const QJsonObject samples = sources.first().toObject();
        QCOMPARE(samples.value(QStringLiteral("id")).toString(), QStringLiteral("samples"));
        QCOMPARE(samples.value(QStringLiteral("signed")).toBool(), true);
        QCOMPARE(samples.value(QStringLiteral("keyFingerprint")).toString(), fingerprint);
    }

    void everySampleModelInstallsWhole_data()
    {
        QTest::addColumn<QString>("modelId");
        for (const QString &id : std::as_const(m_modelIds))
            QTest::newRow(qPrintable(id)) << id;
    }
    void everySampleModelInstallsWhole()
    {
        QFETCH(QString, modelId);
        const HttpResult started = m_backend.post(
            QStringLiteral("/api/download"),
            QJsonObject { { QStringLiteral("sourceId"), QStringLiteral("samples") },
                          { QStringLiteral("modelId"), modelId } });
        QCOMPARE(started.status, 200);
        const QJsonObject job = waitUntilFinished(started.json[QStringLiteral("id")].toString());
        QVERIFY2(job.value(QStringLiteral("state")).toString() == u"Completed",
                 qPrintable(QJsonDocument(job).toJson(QJsonDocument::Compact)));

        const QString manifestName = modelId + QStringLiteral(".json");
        const QString served = servedSource() + QStringLiteral("/model/") + modelId;
        const QString installed = m_backend.dataRoot() + QStringLiteral("/model/") + modelId;
        const QSet<QString> servedFiles = filesUnder(served, manifestName);
        QCOMPARE(filesUnder(installed, manifestName), servedFiles);
        for (const QString &path : servedFiles)
            QVERIFY2(fileBytes(installed + u'/' + path) == fileBytes(served + u'/' + path),
                     qPrintable(path));

        const QString sharedFolder
            = qEnvironmentVariable("ORVY_SOURCE_DIR") + QStringLiteral("/samples/shared/");
        for (const QString &path :
             filesLoadedBy(fileBytes(installed + QStringLiteral("/index.html")))) {
            QVERIFY2(servedFiles.contains(path),
                     qPrintable(path + QStringLiteral(" is loaded but not installed")));
            if (QFile::exists(sharedFolder + path))
                QVERIFY2(fileBytes(installed + u'/' + path) == fileBytes(sharedFolder + path),
                         qPrintable(path + QStringLiteral(" differs from the shared copy")));
        }
    }

    void cleanupTestCase() { m_backend.terminate(); }
};

QTEST_GUILESS_MAIN(TestSampleSource)
#include "test_sample_source.moc"
