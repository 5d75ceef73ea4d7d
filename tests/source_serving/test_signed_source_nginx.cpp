// A signed model source served by a real nginx with the configuration the
// README gives publishers: a model installs; a flipped byte anywhere in what
// the signature covers is refused with a message naming it, and nothing is
// installed; a second read of the index asks nginx whether it changed and uses
// the copy it kept on 304.
#include "finished_download.h"
#include "published_tree.h"
#include "support/backend_process.h"
#include "web_daemons.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QtTest>

using namespace orvy;
using namespace orvy::OrvyTest;

namespace {

// The settings, the listing queries and the download requests all have to use this same id, or the
// backend would be asked about a source it was not given.
const QString kSourceId = QStringLiteral("district");

// The environment's proxies would stand between the backend and nginx.
QProcessEnvironment withoutProxies()
{
    // Each name is set to an empty string instead of being left out, in lower and upper case, as
    // programs differ in which spelling they read.
    QProcessEnvironment env;
    for (const char *name : { "http_proxy", "https_proxy", "no_proxy", "HTTP_PROXY", "HTTPS_PROXY",
                              "NO_PROXY", "all_proxy", "ALL_PROXY" })
        env.insert(QString::fromLatin1(name), QString());
    return env;
}

// The settings hold a single source, with its public key beside its URL. Passing a key other than
// the one that signed the tree is how a test sets up a mismatch.
QJsonObject sourceSettings(const QString &url, const QString &publicKey)
{
    return QJsonObject { { QStringLiteral("sources"),
                           QJsonArray {
                               QJsonObject { { QStringLiteral("id"), kSourceId },
                                             { QStringLiteral("name"), QStringLiteral("District") },
                                             { QStringLiteral("url"), url },
                                             { QStringLiteral("publicKey"), publicKey } } } } };
}

// Hashes the decoded key bytes, not the base64 text, and shows the first 8 bytes of the SHA-256 as
// four groups: a digest starting 0123456789abcdef becomes "0123 4567 89ab cdef".
QString fingerprintOf(const QString &base64Key)
{
    const QByteArray hex = QCryptographicHash::hash(QByteArray::fromBase64(base64Key.toLatin1()),
                                                    QCryptographicHash::Sha256)
                               .toHex();
    return QStringLiteral("%1 %2 %3 %4")
        .arg(QString::fromLatin1(hex.mid(0, 4)), QString::fromLatin1(hex.mid(4, 4)),
             QString::fromLatin1(hex.mid(8, 4)), QString::fromLatin1(hex.mid(12, 4)));
}

// Keeps the order of the listing, so comparing the result with a fixed list checks the order too.
// A reply without `models` gives an empty list.
QStringList modelIdsIn(const QJsonValue &listing)
{
    QStringList ids;
    for (const QJsonValue &model : listing[QStringLiteral("models")].toArray())
        ids << model[QStringLiteral("id")].toString();
    return ids;
}

} // namespace

// One published tree and one running nginx are shared by the tests. Those that need a source serve
// their own copy of the tree under its own name and start their own backend, so spoiling a copy
// leaves the other tests' sources intact.
class TestSignedSourceNginx : public QObject
{
    Q_OBJECT

private:
    // Holds the publisher's files, the second key pair and the served site. Being declared first,
    // it is destroyed last, after the nginx object that serves from a folder inside it.
    QTemporaryDir m_work;
    PublishedTree m_published;
    QString m_site;
    std::unique_ptr<NginxSite> m_nginx;
    // The public half of a key pair that did not sign the tree.
    QString m_otherKey;

    // A copy of the published tree served at /<name>/.
    QString serveCopy(const QString &name)
    {
        // The folder name is also the path segment in `urlOf`, so both must be given the same
        // name. An empty result means the copy failed.
        const QString folder = m_site + u'/' + name;
        if (!m_published.copyTo(folder))
            return {};
        return folder;
    }
    QString urlOf(const QString &name) const { return m_nginx->baseUrl() + name + u'/'; }

private Q_SLOTS:
    void initTestCase()
    {
        // A skip in `initTestCase` skips the whole class, so the tests can rely on `m_nginx` being
        // set.
        if (NginxSite::program().isEmpty())
            QSKIP("nginx is not installed (scripts/install-deps.sh installs it)");
        QVERIFY(m_work.isValid());
        QString error;
        QVERIFY2(m_published.make(m_work.filePath(QStringLiteral("publisher")), &error),
                 qPrintable(error));
        QVERIFY(
            runOrvySource({ QStringLiteral("keygen"), m_work.filePath(QStringLiteral("other")) })
            == 0);
        QFile other(m_work.filePath(QStringLiteral("other.pub")));
        QVERIFY(other.open(QIODevice::ReadOnly));
        m_otherKey = QString::fromLatin1(other.readAll().trimmed());
        m_site = m_work.filePath(QStringLiteral("site"));
        QDir().mkpath(m_site);
        // nginx starts on an empty site. The tests add their folders while it runs, which works
        // because it looks files up for each request.
        m_nginx = std::make_unique<NginxSite>();
        QVERIFY2(m_nginx->start(m_site), qPrintable(m_nginx->error()));
    }

    void aModelFromASignedSourceInstalls()
    {
        QVERIFY(!serveCopy(QStringLiteral("good")).isEmpty());
        BackendProcess backend;
        backend.writeSettings(
            sourceSettings(urlOf(QStringLiteral("good")), m_published.publicKey()));
        QVERIFY(backend.start(withoutProxies()));

        // The launcher learns the source is signed, and by which key.
        const HttpResult sources = backend.get(QStringLiteral("/api/sources"));
        // Stays empty when the source is not listed, and the check of `signed` below then fails.
        QJsonObject entry;
        for (const QJsonValue &source : sources.json.toArray()) {
            if (source[QStringLiteral("id")].toString() == kSourceId)
                entry = source.toObject();
        }
        QCOMPARE(entry.value(QStringLiteral("signed")).toBool(), true);
        QCOMPARE(entry.value(QStringLiteral("keyFingerprint")).toString(),
                 fingerprintOf(m_published.publicKey()));

        const HttpResult listing
            = backend.get(QStringLiteral("/api/remote/models?sourceId=") + kSourceId);
        QCOMPARE(listing.status, 200);
        QCOMPARE(modelIdsIn(listing.json), QStringList({ "alpha", "beta" }));

        const QJsonObject job = finishedDownload(backend, kSourceId, QStringLiteral("alpha"));
        QCOMPARE(job.value(QStringLiteral("state")).toString(), QStringLiteral("Completed"));
        // Compares the installed file byte for byte with what was published, which a job state of
        // "Completed" alone would not show.
        QFile script(backend.dataRoot() + QStringLiteral("/model/alpha/js/app.js"));
        QVERIFY(script.open(QIODevice::ReadOnly));
        QCOMPARE(script.readAll(), PublishedTree::alphaScript());
    }

    void aChangedByteIsRefusedAndNothingInstalled_data()
    {
        QTest::addColumn<QString>("spoiled"); // a file of the tree, or "" for none
        QTest::addColumn<bool>("removed"); // taken away rather than changed
        QTest::addColumn<bool>("otherKey"); // the source added with another key
        QTest::addColumn<bool>("listed"); // the index can still be read
        QTest::addColumn<QString>("message");

        // The one row whose listing succeeds: the listing reads the index, its signature and the
        // manifests, but not the files inside a model, so this damage only shows during the
        // download.
        QTest::newRow("a model file") << "model/alpha/js/app.js" << false << false << true
                                      << "file js/app.js of alpha does not match its manifest";
        // One bad manifest makes the whole listing fail, although the beta model is untouched.
        QTest::newRow("a manifest") << "model/alpha/alpha.json" << false << false << false
                                    << "manifest of alpha does not match the signed index";
        // Changing either the signed bytes or the signature breaks the match between them, so this
        // row and the next expect the same message.
        QTest::newRow("the index")
            << "index.json" << false << false << false << "signature does not match the key";
        QTest::newRow("the signature")
            << "index.json.sig" << false << false << false << "signature does not match the key";
        QTest::newRow("no signature")
            << "index.json.sig" << true << false << false << "signature missing";
        // With `spoiled` empty the tree stays as published, and only the key in the settings is
        // different.
        QTest::newRow("another publisher's key")
            << "" << false << true << false << "signature does not match the key";
    }

    void aChangedByteIsRefusedAndNothingInstalled()
    {
        QFETCH(QString, spoiled);
        QFETCH(bool, removed);
        QFETCH(bool, otherKey);
        QFETCH(bool, listed);
        QFETCH(QString, message);

        // Turns the row's name into a folder name that needs no escaping in a URL: "another
        // publisher's key" becomes "another-publishers-key". Row names must stay distinct after
        // this, as each row needs a folder of its own.
        const QString name
            = QString::fromLatin1(QTest::currentDataTag()).replace(u' ', u'-').remove(u'\'');
        const QString tree = serveCopy(name);
        QVERIFY(!tree.isEmpty());
        // `removed` needs a file name in `spoiled`. Without it, a named file gets one flipped
        // byte, and an empty name changes nothing.
        if (removed)
            QVERIFY(QFile::remove(tree + u'/' + spoiled));
        else if (!spoiled.isEmpty())
            QVERIFY(flipByte(tree + u'/' + spoiled));

        BackendProcess backend;
        backend.writeSettings(
            sourceSettings(urlOf(name), otherKey ? m_otherKey : m_published.publicKey()));
        QVERIFY(backend.start(withoutProxies()));

        const HttpResult listing
            = backend.get(QStringLiteral("/api/remote/models?sourceId=") + kSourceId);
        if (listed) {
            QCOMPARE(listing.status, 200);
        } else {
            // Never read before, so no copy of an earlier index stands in.
            QCOMPARE(listing.status, 502);
            const QString said = listing.json[QStringLiteral("message")].toString();
            QVERIFY2(said.contains(message), qPrintable(said));
        }

        // The download is tried even when the listing was refused, so it has to detect the damage
        // by itself and give the same message as the listing.
        const QJsonObject job = finishedDownload(backend, kSourceId, QStringLiteral("alpha"));
        QCOMPARE(job.value(QStringLiteral("state")).toString(), QStringLiteral("Failed"));
        const QString error = job.value(QStringLiteral("error")).toString();
        QVERIFY2(error.contains(message), qPrintable(error));
        // The prefix shows that the job failed at verification, and not for some other reason
        // whose text happens to contain the message.
        QVERIFY2(error.startsWith(QStringLiteral("Verification failed: ")), qPrintable(error));

        // Checked in two ways: no folder for the model is left on disk, not even a partial one,
        // and the backend does not list it among its models.
        QVERIFY(!QFileInfo::exists(backend.dataRoot() + QStringLiteral("/model/alpha")));
        const HttpResult models = backend.get(QStringLiteral("/api/models"));
        QCOMPARE(models.status, 200);
        for (const QJsonValue &model : models.json.toArray())
            QVERIFY2(model[QStringLiteral("id")].toString() != u"alpha", models.body.constData());
    }

    void aSecondReadAsksIfTheIndexChangedAndReusesItsCopy()
    {
        QVERIFY(!serveCopy(QStringLiteral("conditional")).isEmpty());
        BackendProcess backend;
        backend.writeSettings(
            sourceSettings(urlOf(QStringLiteral("conditional")), m_published.publicKey()));
        QVERIFY(backend.start(withoutProxies()));
        const QString path = QStringLiteral("/api/remote/models?sourceId=") + kSourceId;
        const HttpResult first = backend.get(path);
        QCOMPARE(first.status, 200);
        // Marks the end of the log after the first read, so that the checks below look only at
        // requests logged later and cannot match the first read's lines.
        const qsizetype logged = m_nginx->accessLog().size();

        const HttpResult second = backend.get(path);
        QCOMPARE(second.status, 200);
        QCOMPARE(modelIdsIn(second.json), QStringList({ "alpha", "beta" }));
        // A copy that nginx has just confirmed with 304 does not count as `fromCache`, and the
        // reply must equal the first one in full.
        QCOMPARE(second.json[QStringLiteral("fromCache")].toBool(), false);
        QCOMPARE(second.json, first.json);

        // nginx answered every document of the second read with 304 and no
        // body: the index, its signature and the manifests came from the copy
        // the backend kept, checked again all the same.
        const QStringList lines = m_nginx->accessLog().mid(logged);
        const QStringList expected { QStringLiteral("/conditional/index.json"),
                                     QStringLiteral("/conditional/index.json.sig"),
                                     QStringLiteral("/conditional/model/alpha/alpha.json"),
                                     QStringLiteral("/conditional/model/beta/beta.json") };
        for (const QString &uri : expected) {
            // A log line is split at spaces: field 0 is the status, field 1 the URI, and the rest
            // the If-None-Match value. In `304 /conditional/index.json "abc"`, field 1 is matched
            // whole, so index.json does not also match index.json.sig.
            const auto line = std::find_if(lines.cbegin(), lines.cend(), [&](const QString &l) {
                return l.section(u' ', 1, 1) == uri;
            });
            QVERIFY2(line != lines.cend(), qPrintable(uri + u'\n' + lines.join(u'\n')));
            QVERIFY2(line->startsWith(QStringLiteral("304 ")), qPrintable(*line));
            // nginx logs "-" for a request without If-None-Match.
            QVERIFY2(line->section(u' ', 2) != u"-", qPrintable(*line));
        }
    }

    void theReadmeShowsTheSnippetThatIsTested()
    {
        QFile snippet(NginxSite::snippetFile());
        QVERIFY(snippet.open(QIODevice::ReadOnly));
        QFile readme(qEnvironmentVariable("ORVY_SOURCE_DIR") + QStringLiteral("/README.md"));
        QVERIFY(readme.open(QIODevice::ReadOnly));
        // The snippet has to appear in the README byte for byte, so a change of spacing or line
        // ends in one of the two files fails the test until the other follows.
        QVERIFY2(readme.readAll().contains(snippet.readAll()),
                 "README.md must quote docs/publishing/orvy-source.nginx.conf as it stands");
    }
};

QTEST_GUILESS_MAIN(TestSignedSourceNginx)
#include "test_signed_source_nginx.moc"
