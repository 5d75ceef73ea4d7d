// orvy-source end to end: a tree built from model folders, signed with a fresh
// key and checked, in a folder and over HTTP; a byte changed anywhere in it is
// named by verify; and the mistakes a publisher can make are refused.
#include "support/file_http_server.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>

using namespace orvy;

namespace {

// What one run of the tool left behind, with its two output streams kept apart.
struct Run
{
    // Stays -1 when the tool could not be started; orvySource() also sets it after a crash. No
    // test expects that value, so neither case passes for a refusal.
    int exitCode = -1;
    QString out;
    QString err;
};

// Runs orvy-source while this thread's event loop keeps serving (the HTTP
// server of a test lives on it).
Run orvySource(const QStringList &arguments)
{
    QProcess process;
    process.start(qEnvironmentVariable("ORVY_BIN_DIR") + QStringLiteral("/orvy-source"), arguments);
    if (!process.waitForStarted())
        return {};
    // waitForFinished() would not do here: it does not run this thread's event loop, so the tool
    // would wait for an HTTP answer that the blocked thread could not send.
    [[maybe_unused]] const bool ended
        = QTest::qWaitFor([&] { return process.state() == QProcess::NotRunning; }, 120000);
    // An exit code means something only after a normal exit.
    return { process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1,
             QString::fromUtf8(process.readAllStandardOutput()),
             QString::fromUtf8(process.readAllStandardError()) };
}

QByteArray bytesOf(const QString &path)
{
    QFile file(path);
    // A file that cannot be opened gives the same empty array as an empty file.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void write(const QString &path, const QByteArray &bytes)
{
    // Parent folders are made on the way, so callers can name a file in a folder that does not
    // exist yet.
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    // In a helper these macros return from the helper only. The test is marked as failed, but its
    // function runs on.
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QCOMPARE(file.write(bytes), bytes.size());
}

QString sha256(const QByteArray &bytes)
{
    // Gives 64 lower-case hex digits, the form compared with the manifests and the index.
    return QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex());
}

void flipByte(const QString &path, qsizetype at)
{
    QByteArray bytes = bytesOf(path);
    // Flipping the lowest bit keeps the file's length, so a check of sizes alone would not notice;
    // 'l' (0x6c) becomes 'm' (0x6d), for example. The position must lie inside the file.
    bytes[at] = char(bytes.at(at) ^ 0x01);
    write(path, bytes);
}

// A manifest as an author writes one: its own member order and spacing, two
// languages, no "files" list.
const QByteArray kAlphaManifest = "{\n"
                                  "  \"id\": \"alpha\",\n"
                                  "  \"name\": \"阿尔法\",\n"
                                  "  \"nameEn\": \"Alpha\",\n"
                                  "  \"tags\": [\"a\", \"b\"],\n"
                                  "  \"entry\": \"index.html\",\n"
                                  "  \"preview\": \"cover.png\"\n"
                                  "}\n";
// One with an out-of-date "files" list that is not its last member.
const QByteArray kBetaManifest = "{\"id\": \"beta\",\n"
                                 "  \"files\": [{\"path\": \"gone.js\", \"size\": 1}],\n"
                                 "  \"version\":   \"2.0\"}\n";

// Writes the two models that the tests build from. Alpha has three files to publish and beta one,
// which makes the "2 models, 4 files" expected later; manifests and dot files are not in that
// count. Changing a file here changes the expected manifests in buildSignVerifyRoundTrip() too.
void writeModels(const QString &models)
{
    write(models + QStringLiteral("/alpha/alpha.json"), kAlphaManifest);
    write(models + QStringLiteral("/alpha/index.html"), "<!doctype html><p>alpha</p>\n");
    // Not a real image: 3000 equal bytes, enough for a test to change one at offset 100.
    write(models + QStringLiteral("/alpha/cover.png"), QByteArray(3000, '\x89'));
    write(models + QStringLiteral("/alpha/js/app.js"), "console.log(1);\n");
    write(models + QStringLiteral("/alpha/.notes"), "not published\n");
    write(models + QStringLiteral("/alpha/.cache/x"), "not published either\n");
    write(models + QStringLiteral("/beta/beta.json"), kBetaManifest);
    write(models + QStringLiteral("/beta/index.html"), "<!doctype html><p>beta</p>\n");
}

QString fileLine(const QString &path, const QByteArray &bytes)
{
    // Indent, member order and spacing matter, because the tests compare whole manifests as text
    // and not as parsed JSON.
    return QStringLiteral("    {\"path\": \"%1\", \"size\": %2, \"sha256\": \"%3\"}")
        .arg(path)
        .arg(bytes.size())
        .arg(sha256(bytes));
}

} // namespace

// Qt Test runs the slots in the order they are declared, and the tests depend on it:
// buildSignVerifyRoundTrip() makes the signed tree and the key pair that later ones read, so those
// fail when run alone. Tests that spoil a signed tree do so in a copy, and m_models, m_signed and
// the publisher's key stay as they were for the tests that follow.
class TestOrvySource : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_work;
    // m_key is a path without its ending; the tests add ".key" for the secret half and ".pub" for
    // the public one.
    QString m_models, m_signed, m_key;

    // A copy of the signed tree to spoil.
    QString copyOfSignedTree(const QString &name)
    {
        // The name must be new in each call. If the folder existed, cp would put the tree inside
        // it and the caller would spoil or check the wrong files.
        const QString copy = m_work.filePath(name);
        QProcess cp;
        cp.start(QStringLiteral("cp"), { QStringLiteral("-a"), m_signed, copy });
        cp.waitForFinished();
        return copy;
    }

private Q_SLOTS:
    void initTestCase()
    {
        // When this function fails, Qt Test runs none of the test functions, which would have no
        // folder to work in.
        QVERIFY(m_work.isValid());
        m_models = m_work.filePath(QStringLiteral("models"));
        writeModels(m_models);
        m_signed = m_work.filePath(QStringLiteral("signed"));
        m_key = m_work.filePath(QStringLiteral("keys/publisher"));
        // Only the folder is made here; the key pair comes from the keygen run in the next test.
        QDir().mkpath(QFileInfo(m_key).path());
    }

    // Goes through a publisher's steps in the order they need: build writes the tree, keygen the
    // pair, sign adds index.json.sig, and verify reads it all back. The results stay on disk for
    // the tests after it.
    void buildSignVerifyRoundTrip()
    {
        const Run built = orvySource({ QStringLiteral("build"), m_models, m_signed });
        QVERIFY2(built.exitCode == 0, qPrintable(built.err));
        QVERIFY(built.out.contains(QStringLiteral("2 models, 4 files")));

        // The manifests: every file listed with its size and sha256, hidden
        // ones left out, everything else as the author wrote it.
        const QByteArray alpha = bytesOf(m_signed + QStringLiteral("/model/alpha/alpha.json"));
        // The expected text is made from the author's own: the closing "cover.png" gains a comma
        // and the list follows as the last member, its entries in path order. Comparing text also
        // catches a build that reorders members or changes the spacing.
        const QString expectedAlpha
            = QString::fromUtf8(kAlphaManifest)
                  .replace(QStringLiteral("\"cover.png\"\n}"),
                           QStringLiteral("\"cover.png\",\n  \"files\": [\n%1,\n%2,\n%3\n  ]\n}")
                               .arg(fileLine(QStringLiteral("cover.png"), QByteArray(3000, '\x89')),
                                    fileLine(QStringLiteral("index.html"),
                                             "<!doctype html><p>alpha</p>\n"),
                                    fileLine(QStringLiteral("js/app.js"), "console.log(1);\n")));
        QCOMPARE(QString::fromUtf8(alpha), expectedAlpha);
        // Beta already had a list, so the new one must stand where the old one stood, before
        // "version". The entry for gone.js goes, and the wide gap before "2.0" stays.
        const QByteArray beta = bytesOf(m_signed + QStringLiteral("/model/beta/beta.json"));
        QCOMPARE(QString::fromUtf8(beta),
                 QStringLiteral("{\"id\": \"beta\",\n  \"files\": [\n%1\n  ],\n"
                                "  \"version\":   \"2.0\"}\n")
                     .arg(fileLine(QStringLiteral("index.html"), "<!doctype html><p>beta</p>\n")));
        QVERIFY(!QFile::exists(m_signed + QStringLiteral("/model/alpha/.notes")));
        QCOMPARE(bytesOf(m_signed + QStringLiteral("/model/alpha/js/app.js")),
                 QByteArray("console.log(1);\n"));

        // The index: the ids as readers know them, and each manifest's sha256.
        const QJsonObject index
            = QJsonDocument::fromJson(bytesOf(m_signed + QStringLiteral("/index.json"))).object();
        // This models folder has no index.json of its own; buildTakesTheOrderOfAnIndex() covers
        // the case where one sets the order.
        QCOMPARE(index.value(QStringLiteral("models")).toArray(),
                 QJsonArray({ QStringLiteral("alpha"), QStringLiteral("beta") }));
        // The hashes are those of the manifests as built, with their file lists. That makes a
        // chain: the signature covers the index, the index covers each manifest, and each manifest
        // covers its files.
        QCOMPARE(index.value(QStringLiteral("manifests")).toObject(),
                 QJsonObject({ { QStringLiteral("alpha"), sha256(alpha) },
                               { QStringLiteral("beta"), sha256(beta) } }));

        // The secret key is the owner's alone, whatever the umask says.
        const mode_t umaskBefore = ::umask(0);
        // The child inherits a umask of 0, which masks nothing, so the mode checked below can come
        // only from the tool. The old umask is put back before any check can leave the function.
        const Run keys = orvySource({ QStringLiteral("keygen"), m_key });
        ::umask(umaskBefore);
        QVERIFY2(keys.exitCode == 0, qPrintable(keys.err));
        struct stat secret
        {
        };
        QCOMPARE(::stat(QFile::encodeName(m_key + QStringLiteral(".key")).constData(), &secret), 0);
        // The mask drops the file type bits that st_mode also carries; 0600 is read and write for
        // the owner alone.
        QCOMPARE(secret.st_mode & 07777, mode_t(0600));
        const QByteArray publicKey
            = QByteArray::fromBase64(bytesOf(m_key + QStringLiteral(".pub")).trimmed());
        // An Ed25519 public key is 32 raw bytes; the file holds them as base64 text.
        QCOMPARE(publicKey.size(), 32);
        // The fingerprint the launcher shows: sha256's first 16 hex digits, in fours.
        const QString digest = QString::fromLatin1(
            QCryptographicHash::hash(publicKey, QCryptographicHash::Sha256).toHex().left(16));
        // Digits 0123456789abcdef would be shown as "0123 4567 89ab cdef".
        const QString fingerprint = QStringList { digest.mid(0, 4), digest.mid(4, 4),
                                                  digest.mid(8, 4), digest.mid(12, 4) }
                                        .join(u' ');
        QVERIFY2(keys.out.contains(QStringLiteral("fingerprint: ") + fingerprint),
                 qPrintable(keys.out));

        const Run signedTree
            = orvySource({ QStringLiteral("sign"), m_signed, QStringLiteral("--key"),
                           m_key + QStringLiteral(".key") });
        QVERIFY2(signedTree.exitCode == 0, qPrintable(signedTree.err));
        // An Ed25519 signature is 64 raw bytes, again stored as base64 text.
        QCOMPARE(
            QByteArray::fromBase64(bytesOf(m_signed + QStringLiteral("/index.json.sig")).trimmed())
                .size(),
            64);

        const Run verified
            = orvySource({ QStringLiteral("verify"), m_signed, QStringLiteral("--public-key"),
                           m_key + QStringLiteral(".pub") });
        QVERIFY2(verified.exitCode == 0, qPrintable(verified.out + verified.err));
        QVERIFY2(verified.out.contains(QStringLiteral("signature good; 2 models, 4 files")),
                 qPrintable(verified.out));
        // The public key's text does as well as its file.
        const Run byText = orvySource(
            { QStringLiteral("verify"), QUrl::fromLocalFile(m_signed).toString(),
              QStringLiteral("--public-key"),
              QString::fromLatin1(bytesOf(m_key + QStringLiteral(".pub")).trimmed()) });
        QVERIFY2(byText.exitCode == 0, qPrintable(byText.out + byText.err));
    }

    // Each row breaks one link of the chain, and the message must name that link: a file against
    // its manifest, a manifest against the index, the index against its signature.
    void aChangedByteIsNamed_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QByteArray>("near"); // the byte flipped is the first of this text
        QTest::addColumn<QString>("problem");
        QTest::newRow("a model file")
            << "model/alpha/js/app.js" << QByteArray("log")
            << "model/alpha/js/app.js: sha256 does not match its manifest";
        // The capital letter matters: "Alpha" first occurs in the English name, while the id is
        // spelled "alpha". The flip turns 'A' into '@', so the file is still valid JSON and only
        // its hash is wrong.
        QTest::newRow("a manifest") << "model/alpha/alpha.json" << QByteArray("Alpha")
                                    << "model/alpha/alpha.json: sha256 does not match index.json";
        // The 'b' becomes a 'c', which leaves the index readable as JSON, so it is the signature
        // that has to catch the change.
        QTest::newRow("the index") << "index.json" << QByteArray("beta")
                                   << "index.json.sig: does not match index.json under this "
                                      "public key";
    }
    void aChangedByteIsNamed()
    {
        QFETCH(QString, file);
        QFETCH(QByteArray, near);
        QFETCH(QString, problem);
        // The row's name serves as the folder name, which gives every row a copy of its own.
        const QString tree = copyOfSignedTree(QString::fromLatin1(QTest::currentDataTag()));
        const QString path = tree + u'/' + file;
        // The text must occur in the file, since indexOf() would otherwise give -1. In app.js
        // "log" starts at offset 8, so "console.log(1);" becomes "console.mog(1);".
        flipByte(path, bytesOf(path).indexOf(near));
        const Run verified
            = orvySource({ QStringLiteral("verify"), tree, QStringLiteral("--public-key"),
                           m_key + QStringLiteral(".pub") });
        // 1 means that the tool ran and found a problem; a mistake in the command line gives 2, as
        // commandLineMistakes() shows.
        QCOMPARE(verified.exitCode, 1);
        // Splitting into lines asks for the message as a whole line, so extra text around it fails
        // the test.
        QVERIFY2(verified.out.split(u'\n').contains(problem), qPrintable(verified.out));
        QVERIFY2(verified.out.contains(QStringLiteral("does not verify")),
                 qPrintable(verified.out));
    }

    void aChangedSignatureOrAnotherKeyIsRefused()
    {
        const QString tree = copyOfSignedTree(QStringLiteral("signature"));
        const QString path = tree + QStringLiteral("/index.json.sig");
        // The change is made in the decoded bytes and encoded again. The file therefore stays
        // well-formed base64 of the right length, and only the check against the key can refuse
        // it.
        QByteArray signature = QByteArray::fromBase64(bytesOf(path).trimmed());
        signature[10] = char(signature.at(10) ^ 0x01);
        write(path, signature.toBase64() + '\n');
        const QString expected
            = QStringLiteral("index.json.sig: does not match index.json under this public key");
        Run verified = orvySource({ QStringLiteral("verify"), tree, QStringLiteral("--public-key"),
                                    m_key + QStringLiteral(".pub") });
        QCOMPARE(verified.exitCode, 1);
        QVERIFY2(verified.out.split(u'\n').contains(expected), qPrintable(verified.out));

        // Here the tree is untouched and the key is the wrong one. The message is the same,
        // because a mismatch does not tell which side is at fault.
        const QString otherKey = m_work.filePath(QStringLiteral("keys/other"));
        QCOMPARE(orvySource({ QStringLiteral("keygen"), otherKey }).exitCode, 0);
        verified = orvySource({ QStringLiteral("verify"), m_signed, QStringLiteral("--public-key"),
                                otherKey + QStringLiteral(".pub") });
        QCOMPARE(verified.exitCode, 1);
        QVERIFY2(verified.out.split(u'\n').contains(expected), qPrintable(verified.out));

        // Text that cannot be decoded gets a message of its own, apart from a signature that
        // decodes but does not match.
        write(path, "not a signature\n");
        verified = orvySource({ QStringLiteral("verify"), tree, QStringLiteral("--public-key"),
                                m_key + QStringLiteral(".pub") });
        QCOMPARE(verified.exitCode, 1);
        QVERIFY2(
            verified.out.contains(QStringLiteral("index.json.sig: the signature is not base64")),
            qPrintable(verified.out));
    }

    void verifiesOverHttp()
    {
        // The server offers the whole work folder, so the signed tree and the copy made further
        // down are both reachable through it.
        FileHttpServer server(m_work.path());
        QVERIFY(server.start());
        // This address ends in a slash and the one for the copy does not; verify has to take both.
        const QString url = server.baseUrl() + QStringLiteral("/signed/");
        const QString publicKey = m_key + QStringLiteral(".pub");
        Run verified = orvySource(
            { QStringLiteral("verify"), url, QStringLiteral("--public-key"), publicKey });
        QVERIFY2(verified.exitCode == 0, qPrintable(verified.out + verified.err));
        QVERIFY(verified.out.contains(QStringLiteral("signature good; 2 models, 4 files")));
        // Shows that the tree really was fetched from the server: 1 + 1 + 2 + 4 = 8 requests at
        // least.
        QVERIFY(server.requests().size() >= 8); // index, signature, 2 manifests, 4 files

        const QString tree = copyOfSignedTree(QStringLiteral("over-http"));
        // Two faults in two different models: one run must report both, so verify may not stop at
        // the first. The missing file gives a read error with its address and status, the changed
        // one a hash error.
        QVERIFY(QFile::remove(tree + QStringLiteral("/model/beta/index.html")));
        flipByte(tree + QStringLiteral("/model/alpha/cover.png"), 100);
        verified = orvySource({ QStringLiteral("verify"),
                                server.baseUrl() + QStringLiteral("/over-http"),
                                QStringLiteral("--public-key"), publicKey });
        QCOMPARE(verified.exitCode, 1);
        QVERIFY2(
            verified.out.contains(
                QStringLiteral(
                    "model/beta/index.html: cannot be read (%1/over-http/model/beta/index.html: "
                    "HTTP 404")
                    .arg(server.baseUrl())),
            qPrintable(verified.out));
        QVERIFY2(verified.out.contains(
                     QStringLiteral("model/alpha/cover.png: sha256 does not match its manifest")),
                 qPrintable(verified.out));
    }

    void keygenNeverOverwritesAKey()
    {
        // Read before the second keygen and compared after it, since a refusal must also leave the
        // existing key as it was. The key is the one made in buildSignVerifyRoundTrip().
        const QByteArray secret = bytesOf(m_key + QStringLiteral(".key"));
        const Run again = orvySource({ QStringLiteral("keygen"), m_key });
        QCOMPARE(again.exitCode, 1);
        QVERIFY2(again.err.contains(QStringLiteral("exists; a key is never overwritten")),
                 qPrintable(again.err));
        QCOMPARE(bytesOf(m_key + QStringLiteral(".key")), secret);
    }

    void buildTakesTheOrderOfAnIndex()
    {
        const QString models = m_work.filePath(QStringLiteral("ordered"));
        writeModels(models);
        // The reverse of alphabetical order, so a build that merely sorted the folders would fail.
        write(models + QStringLiteral("/index.json"), R"({"models": ["beta", "alpha"]})");
        const QString out = m_work.filePath(QStringLiteral("ordered-tree"));
        QCOMPARE(orvySource({ QStringLiteral("build"), models, out }).exitCode, 0);
        QCOMPARE(QJsonDocument::fromJson(bytesOf(out + QStringLiteral("/index.json")))
                     .object()
                     .value(QStringLiteral("models"))
                     .toArray(),
                 QJsonArray({ QStringLiteral("beta"), QStringLiteral("alpha") }));
    }

    // Each row changes one file in an otherwise good pair of models and gives the line that build
    // must print, without the models folder in front; the test adds that itself.
    void buildRefusesWhatCannotBePublished_data()
    {
        QTest::addColumn<QString>("file"); // written into a fresh copy of the models
        QTest::addColumn<QByteArray>("contents"); // empty: the file is removed
        QTest::addColumn<QString>("problem");
        QTest::newRow("no manifest")
            << "beta/beta.json" << QByteArray() << "beta/beta.json: No such file or directory";
        // A manifest's id has to be the name of its folder.
        QTest::newRow("another id")
            << "beta/beta.json" << QByteArray(R"({"id": "gamma"})")
            << R"(beta/beta.json: names the model "gamma", not its folder's "beta")";
        // Beta has only index.html, so the entry names a file that would not be in the tree.
        QTest::newRow("entry missing")
            << "beta/beta.json" << QByteArray(R"({"id": "beta", "entry": "start.html"})")
            << R"(beta/beta.json: "start.html" is not one of the model's files)";
        QTest::newRow("not JSON") << "beta/beta.json" << QByteArray("{\"id\": ")
                                  << "beta/beta.json: manifest is not a JSON object";
        // Adds a third folder beside the two good ones. Both the capital letter and the '!' are
        // outside the allowed characters.
        QTest::newRow("bad folder name")
            << "Beta!/x.txt" << QByteArray("x") << "Beta!: not a valid model id (a-z, 0-9 and '-')";
        // An index.json in the models folder must list exactly the folders there: this row leaves
        // one out, and the next names one too many.
        QTest::newRow("order misses a model")
            << "index.json" << QByteArray(R"({"models": ["alpha"]})")
            << R"(index.json: does not list the model folder "beta")";
        QTest::newRow("order names no folder")
            << "index.json" << QByteArray(R"({"models": ["alpha", "beta", "delta"]})")
            << R"(index.json: lists "delta", which has no folder here)";
    }
    void buildRefusesWhatCannotBePublished()
    {
        QFETCH(QString, file);
        QFETCH(QByteArray, contents);
        QFETCH(QString, problem);
        const QString models = m_work.filePath(QStringLiteral("refused-models"));
        // The rows share this folder, so what the last one left is removed first. Otherwise an
        // earlier fault could be reported in place of the row's own.
        QDir(models).removeRecursively();
        writeModels(models);
        if (contents.isEmpty())
            QVERIFY(QFile::remove(models + u'/' + file));
        else
            write(models + u'/' + file, contents);
        const QString out = m_work.filePath(QStringLiteral("refused-tree"));
        const Run built = orvySource({ QStringLiteral("build"), models, out });
        QCOMPARE(built.exitCode, 1);
        QVERIFY2(built.err.split(u'\n').contains(models + u'/' + problem), qPrintable(built.err));
        QVERIFY(built.err.contains(QStringLiteral("nothing was written")));
        // The output path is shared by the rows as well, which works because none of them may
        // create it.
        QVERIFY(!QFileInfo::exists(out));
        // Nothing of the attempt is left beside where the tree would have gone.
        QCOMPARE(
            QDir(m_work.path())
                .entryList({ QStringLiteral(".refused-tree*") }, QDir::AllEntries | QDir::Hidden),
            QStringList());
    }

    // Covers three cases of the output path: a folder that is not a source tree is left alone, a
    // path inside the models folder is refused, and a tree from an earlier build is replaced.
    void buildReplacesOnlyASourceTree()
    {
        const QString unrelated = m_work.filePath(QStringLiteral("homework"));
        write(unrelated + QStringLiteral("/essay.txt"), "mine");
        Run built = orvySource({ QStringLiteral("build"), m_models, unrelated });
        QCOMPARE(built.exitCode, 1);
        QVERIFY2(
            built.err.contains(QStringLiteral("exists and is not a source tree; not replacing it")),
            qPrintable(built.err));
        // The exit code alone would not show that the folder's contents survived the refusal.
        QCOMPARE(bytesOf(unrelated + QStringLiteral("/essay.txt")), QByteArray("mine"));

        built
            = orvySource({ QStringLiteral("build"), m_models, m_models + QStringLiteral("/out") });
        QCOMPARE(built.exitCode, 1);
        QVERIFY2(built.err.contains(QStringLiteral("must be written outside the models folder")),
                 qPrintable(built.err));

        // A tree built before is replaced whole: a file gone from a model goes.
        const QString models = m_work.filePath(QStringLiteral("shrinking"));
        writeModels(models);
        const QString out = m_work.filePath(QStringLiteral("shrinking-tree"));
        QCOMPARE(orvySource({ QStringLiteral("build"), models, out }).exitCode, 0);
        QVERIFY(QFile::exists(out + QStringLiteral("/model/alpha/js/app.js")));
        // app.js is the only file in alpha's js folder, so the rebuilt tree should lose the folder
        // along with the file.
        QVERIFY(QFile::remove(models + QStringLiteral("/alpha/js/app.js")));
        // The output exists this time and is accepted, because the first build made it a source
        // tree.
        QCOMPARE(orvySource({ QStringLiteral("build"), models, out }).exitCode, 0);
        QVERIFY(!QFileInfo::exists(out + QStringLiteral("/model/alpha/js")));
        QVERIFY(!bytesOf(out + QStringLiteral("/model/alpha/alpha.json")).contains("app.js"));
    }

    // The expected codes follow one rule: 0 for help, 2 when the command line itself is wrong, and
    // 1 when it is well formed but the work fails, as with a key that cannot be used.
    void commandLineMistakes_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QString>("says");
        QTest::newRow("help") << QStringList { "--help" } << 0 << "Usage: orvy-source <command>";
        QTest::newRow("a command's help") << QStringList { "sign", "--help" } << 0
                                          << "Usage: orvy-source sign <tree> --key <secret-key>";
        QTest::newRow("nothing") << QStringList {} << 2 << "no command given";
        QTest::newRow("unknown") << QStringList { "publish" } << 2 << "unknown command 'publish'";
        QTest::newRow("no key") << QStringList { "verify", "somewhere" } << 2
                                << "--public-key is needed";
        QTest::newRow("too many") << QStringList { "keygen", "a", "b" } << 2
                                  << "keygen takes 1 argument, not 2";
        QTest::newRow("unknown option")
            << QStringList { "build", "--fast", "a", "b" } << 2 << "Unknown option 'fast'";
        QTest::newRow("unreadable address")
            << QStringList { "verify", "ftp://127.0.0.1/tree", "--public-key", "k" } << 2
            << "not a folder, nor a file://, http:// or https:// address";
        QTest::newRow("not a key")
            << QStringList { "verify", ".", "--public-key", "no-such-key.pub" } << 1
            << "no-such-key.pub: no such file, nor the base64 text of an Ed25519 public key";
        // The macro has to name a readable file, so that the refusal is about its contents and not
        // about a file that is absent.
        QTest::newRow("a secret key that is not one")
            << QStringList { "sign", ".", "--key", ORVY_TEST_SOURCE_FILE } << 1
            << "is not base64 text";
    }
    void commandLineMistakes()
    {
        QFETCH(QStringList, arguments);
        QFETCH(int, exitCode);
        QFETCH(QString, says);
        const Run run = orvySource(arguments);
        QCOMPARE(run.exitCode, exitCode);
        // The streams are joined because the rows do not say which of them carries the text.
        QVERIFY2((run.out + run.err).contains(says), qPrintable(run.out + run.err));
    }
};

// Sets up a QCoreApplication without a GUI, so the test needs no display but still has the event
// loop that orvySource() and the HTTP server use.
QTEST_GUILESS_MAIN(TestOrvySource)
#include "test_orvy_source.moc"
