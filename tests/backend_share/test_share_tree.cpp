// The installed models as a model source, without a server: which paths name
// something, and that a client is served the files of the version whose
// manifest it read, even when the model is re-installed in between.
#include "share/share_tree.h"
#include "support/model_source_fixture.h"

#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QTest>

#include <unistd.h>

using namespace orvy;
using namespace orvy::backend;

namespace {

// A reply carries its bytes either in body or behind an open descriptor; a negative descriptor
// means body. This takes over the descriptor and closes it, so a reply that has one can be read
// just once. A failed or short read gives an empty array, which then fails the comparison with the
// expected text.
QByteArray contentOf(const ShareTree::Reply &reply)
{
    if (reply.descriptor < 0)
        return reply.body;
    QByteArray bytes(reply.size, Qt::Uninitialized);
    // Reads from offset 0 whatever the descriptor's own position is. An error returns -1, which
    // cannot equal the size, so the uninitialized buffer is not handed out.
    const ssize_t n = ::pread(reply.descriptor, bytes.data(), size_t(reply.size), 0);
    ::close(reply.descriptor);
    return n == reply.size ? bytes : QByteArray();
}

// Looks at body alone, so it suits replies answered from memory, such as manifests. A body that is
// not JSON parses to an empty object and gives an empty string: an error reply shows up as a
// version mismatch.
QString versionIn(const ShareTree::Reply &reply)
{
    return QJsonDocument::fromJson(reply.body).object().value(QStringLiteral("version")).toString();
}

} // namespace

class TestShareTree : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Malformed rows are refused for their form, Outside rows are well formed but name nothing
    // that is shared. Both leave the model and file columns empty, since parsesPaths compares
    // those for Valid rows alone.
    void parsesPaths_data()
    {
        QTest::addColumn<QByteArray>("path");
        QTest::addColumn<int>("verdict");
        QTest::addColumn<QString>("modelId");
        QTest::addColumn<QString>("file");
        const int valid = int(ShareTree::PathVerdict::Valid);
        const int malformed = int(ShareTree::PathVerdict::Malformed);
        const int outside = int(ShareTree::PathVerdict::Outside);
        // Valid without a model: the empty id makes parsesPaths skip the comparison of the target.
        QTest::newRow("index") << QByteArray("/index.json") << valid << ""
                               << "";
        QTest::newRow("manifest") << QByteArray("/model/m/m.json") << valid << "m"
                                  << "m.json";
        QTest::newRow("file") << QByteArray("/model/m/a/b.js") << valid << "m"
                              << "a/b.js";
        // %61 is the letter a, so the file name must come out decoded.
        QTest::newRow("escaped letters") << QByteArray("/model/m/%61.js") << valid << "m"
                                         << "a.js";
        // Resolved, this would be the manifest of m, a path that is served. It is refused all the
        // same: dot segments are not normalised away.
        QTest::newRow("dot dot") << QByteArray("/model/m/../m/m.json") << malformed << ""
                                 << "";
        QTest::newRow("dot") << QByteArray("/model/m/./m.json") << malformed << ""
                             << "";
        // %2e decodes to a dot. This row and the next two cover lower-case digits, upper-case
        // digits and a mix of plain and escaped dots, so a check made on the raw text alone would
        // miss them.
        QTest::newRow("escaped dots") << QByteArray("/model/m/%2e%2e/x") << malformed << ""
                                      << "";
        QTest::newRow("upper escaped") << QByteArray("/model/m/%2E%2E/x") << malformed << ""
                                       << "";
        QTest::newRow("half escaped") << QByteArray("/model/m/.%2e/x") << malformed << ""
                                      << "";
        // Decoded, this would read /model/m/m.json. An escaped slash must not turn into a
        // separator.
        QTest::newRow("escaped slash") << QByteArray("/model%2fm/m.json") << malformed << ""
                                       << "";
        QTest::newRow("escaped backslash") << QByteArray("/model/m/%5c..%5cx") << malformed << ""
                                           << "";
        QTest::newRow("backslash") << QByteArray("/model/m/..\\x") << malformed << ""
                                   << "";
        // A C string ends at NUL, so the system would open "a" where the decoded name says "a",
        // NUL, ".js".
        QTest::newRow("NUL") << QByteArray("/model/m/a%00.js") << malformed << ""
                             << "";
        QTest::newRow("double slash") << QByteArray("//etc/passwd") << malformed << ""
                                      << "";
        QTest::newRow("not absolute") << QByteArray("model/m/m.json") << malformed << ""
                                      << "";
        QTest::newRow("absolute form")
            << QByteArray("http://127.0.0.1/index.json") << malformed << ""
            << "";
        QTest::newRow("root") << QByteArray("/") << outside << ""
                              << "";
        QTest::newRow("api") << QByteArray("/api/health") << outside << ""
                             << "";
        QTest::newRow("settings") << QByteArray("/settings.json") << outside << ""
                                  << "";
        // It has the shape of a manifest path, but an upper-case M is not accepted as a model id.
        QTest::newRow("bad id") << QByteArray("/model/M/M.json") << outside << ""
                                << "";
        QTest::newRow("model folder") << QByteArray("/model/m") << outside << ""
                                      << "";
        // %25 is the percent sign, so decoding once gives the literal name %2e%2e/x, which is
        // valid. Decoding a second time would turn it into ../x; this row fails if that happens.
        QTest::newRow("double escaped dots") << QByteArray("/model/m/%252e%252e/x") << valid << "m"
                                             << "%2e%2e/x";
    }
    void parsesPaths()
    {
        QFETCH(QByteArray, path);
        QFETCH(int, verdict);
        QFETCH(QString, modelId);
        QFETCH(QString, file);
        ShareTree::Target target;
        QCOMPARE(int(ShareTree::parse(path, &target)), verdict);
        // The target is compared just where the row names a model. For a manifest the file name is
        // rebuilt from the id, "m" giving "m.json", and target.path is left out of the comparison.
        if (verdict == int(ShareTree::PathVerdict::Valid) && !modelId.isEmpty()) {
            QCOMPARE(target.modelId, modelId);
            QCOMPARE(target.kind == ShareTree::Target::Kind::Manifest ? modelId + ".json"
                                                                      : target.path,
                     file);
        }
    }

    // Clients are told apart by the address given to answer(). Reading a manifest ties that
    // address to the version it names, and later file requests from it are answered from that
    // version until it reads the manifest again.
    void servesEachClientTheVersionItsManifestNamed()
    {
        QTemporaryDir home;
        ModelSourceFixture library(home.path());
        ModelSourceFixture::Options first;
        first.version = QStringLiteral("1.0.0");
        // The two versions of data.bin differ in length, 9 bytes here and 17 below, so a size
        // taken from one version and content from the other would not match the expected text.
        library.addModel(QStringLiteral("m"),
                         { { QStringLiteral("index.html"), "<p>one</p>" },
                           { QStringLiteral("data.bin"), "old bytes" } },
                         first);
        ShareTree tree(home.path() + QStringLiteral("/model"));

        const ShareTree::Reply oldManifest = tree.answer("/model/m/m.json", "10.0.0.1", false);
        QCOMPARE(oldManifest.status, 200);
        QCOMPARE(versionIn(oldManifest), QStringLiteral("1.0.0"));

        // A re-install as the downloads do it: the new folder is complete
        // before it replaces the old one, which is then deleted.
        ModelSourceFixture staging(home.path() + QStringLiteral("/staging"));
        ModelSourceFixture::Options second;
        second.version = QStringLiteral("2.0.0");
        staging.addModel(QStringLiteral("m"),
                         { { QStringLiteral("index.html"), "<p>two</p>" },
                           { QStringLiteral("data.bin"), "new bytes, longer" } },
                         second);
        const QString installed = home.path() + QStringLiteral("/model/m");
        const QString aside = home.path() + QStringLiteral("/m.previous");
        // The old folder moves aside first because a rename does not replace a folder that has
        // files in it. Once it is removed, no path leads to the old files, so the old bytes
        // expected below must come from what the tree has held since the manifest was read.
        QVERIFY(QDir().rename(installed, aside));
        QVERIFY(QDir().rename(home.path() + QStringLiteral("/staging/model/m"), installed));
        QVERIFY(QDir(aside).removeRecursively());

        // The first client goes on with what its manifest listed...
        QCOMPARE(contentOf(tree.answer("/model/m/data.bin", "10.0.0.1", false)),
                 QByteArray("old bytes"));
        QCOMPARE(contentOf(tree.answer("/model/m/index.html", "10.0.0.1", false)),
                 QByteArray("<p>one</p>"));
        // ...a second one sees the new version from the start...
        QCOMPARE(versionIn(tree.answer("/model/m/m.json", "10.0.0.2", false)),
                 QStringLiteral("2.0.0"));
        QCOMPARE(contentOf(tree.answer("/model/m/data.bin", "10.0.0.2", false)),
                 QByteArray("new bytes, longer"));
        // ...and so does the first once it reads the manifest again.
        QCOMPARE(versionIn(tree.answer("/model/m/m.json", "10.0.0.1", false)),
                 QStringLiteral("2.0.0"));
        QCOMPARE(contentOf(tree.answer("/model/m/data.bin", "10.0.0.1", false)),
                 QByteArray("new bytes, longer"));
        // Two clients have read the manifest, yet one view is left: they share the one of 2.0.0,
        // and that of 1.0.0 is given up when its last client moves on.
        QCOMPARE(tree.pinnedViews(), size_t(1));
    }

    void servesOnlyWhatTheManifestLists()
    {
        QTemporaryDir home;
        ModelSourceFixture library(home.path());
        library.addModel(QStringLiteral("m"), { { QStringLiteral("index.html"), "<p>m</p>" } });
        const QString secret = home.path() + QStringLiteral("/settings.json");
        QFile file(secret);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("{\"secret\": true}");
        file.close();
        // Lying beside the model's files, or reached through a link: neither is
        // listed, so neither is served.
        QVERIFY(QFile::copy(secret, home.path() + QStringLiteral("/model/m/notes.txt")));
        // Both extra files are added after addModel() has written the model, so its manifest does
        // not know them.
        QVERIFY(QFile::link(secret, home.path() + QStringLiteral("/model/m/link.json")));
        ShareTree tree(home.path() + QStringLiteral("/model"));
        for (const QByteArray path : { "/model/m/notes.txt", "/model/m/link.json" }) {
            const ShareTree::Reply reply = tree.answer(path, "10.0.0.1", false);
            QCOMPARE(reply.status, 404);
            // The body of the 404 is checked too: an error reply must not quote the file.
            QVERIFY(!contentOf(reply).contains("secret"));
        }
        // Unlisted files do not disqualify the model; it stays in the index. A listed file that is
        // a link does, as the next test shows.
        QCOMPARE(QJsonDocument::fromJson(tree.answer("/index.json", "10.0.0.1", false).body)
                     .object()
                     .value(QStringLiteral("models"))
                     .toArray()
                     .size(),
                 1);
    }

    // One bad file costs the whole model: the manifest is answered with 404 as well as the file
    // itself.
    void refusesAModelWhoseListedFileIsALink()
    {
        QTemporaryDir home;
        ModelSourceFixture library(home.path());
        const QByteArray secret = "{\"secret\": true}";
        // The listed file gets the same bytes as the settings file the link will lead to. Size and
        // hash therefore still match when the link is followed, and the refusal can come from
        // nothing but the link.
        library.addModel(QStringLiteral("m"),
                         { { QStringLiteral("index.html"), "<p>m</p>" },
                           { QStringLiteral("data.json"), secret } });
        QFile file(home.path() + QStringLiteral("/settings.json"));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(secret);
        file.close();
        // The listed file, with the right size and sha256, replaced by a link
        // that leads out of the model's folder.
        const QString listed = home.path() + QStringLiteral("/model/m/data.json");
        // QFile::link() does not replace an existing file, so the listed one has to go first.
        QVERIFY(QFile::remove(listed));
        QVERIFY(QFile::link(file.fileName(), listed));
        ShareTree tree(home.path() + QStringLiteral("/model"));
        QCOMPARE(tree.answer("/model/m/m.json", "10.0.0.1", false).status, 404);
        const ShareTree::Reply reply = tree.answer("/model/m/data.json", "10.0.0.1", false);
        QCOMPARE(reply.status, 404);
        QVERIFY(!contentOf(reply).contains("secret"));
    }
};

QTEST_GUILESS_MAIN(TestShareTree)
#include "test_share_tree.moc"
