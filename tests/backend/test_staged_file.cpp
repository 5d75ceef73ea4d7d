// A staged file is hashed while it fills, whether the bytes come from the
// network in pieces or from a local file by the kernel's copy, and a file that
// was begun earlier is continued with its first part counted in the hash.
#include "downloads/sha256.h"
#include "downloads/staged_file.h"

#include "support/task_runner.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <QStorageInfo>
#include <QTemporaryDir>
#include <QTest>
#include <QThreadPool>

using namespace orvy;
using namespace orvy::backend;

using orvy::backend::Sha256;
using orvy::backend::StagedFile;

namespace {

// Fills files through StagedFile and compares digest, size and content with what went in; Sha256
// is also checked alone against known digests. Two coroutines drive a StagedFile in the order it
// needs: open, hash or drop what is already there, add pieces with a settle between them, finish,
// then read digest and size. They return an Outcome, which the tests examine once
// OrvyTest::runTask has run the coroutine. The random bytes come from a given seed, so a failing
// case repeats with the same data.
QByteArray randomBytes(qsizetype size, quint32 seed)
{
    QByteArray bytes(size, Qt::Uninitialized);
    QRandomGenerator generator(seed);
    for (char &c : bytes)
        c = char(generator.generate());
    return bytes;
}

QString sha256Of(const QByteArray &bytes)
{
    return QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex());
}

// A file that cannot be opened reads as empty.
QByteArray fileBytes(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// A failed check marks the test as failed but returns only from this helper. The file is closed on
// return, so the caller can open it at once.
void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QCOMPARE(f.write(bytes), bytes.size());
}

struct Outcome
{
    // Empty while no step has failed; otherwise the text of the first failure, which later ones do
    // not replace.
    QString problem;
    QString digest;
    qint64 size = 0;
};

enum class Leftover { Continue, Discard };

// Fills `path` the way a download from the network does: what is already there
// is kept (and hashed) or thrown away, then the rest arrives in pieces.
QCoro::Task<Outcome> appendInPieces(QString path, QByteArray bytes, qsizetype piece,
                                    Leftover leftover, QThreadPool *pool)
{
    // Path and bytes are taken by value, so they live in the coroutine's frame across its
    // suspensions. The pool is only pointed to and has to outlive the task.
    StagedFile staged(path, *pool);
    Outcome outcome;
    outcome.problem = staged.open();
    if (!outcome.problem.isEmpty())
        co_return outcome;
    // Either branch leaves staged.size() as the place to go on from, so one loop serves a
    // continued file and a restarted one.
    if (leftover == Leftover::Discard) {
        outcome.problem = staged.restart();
    } else if (staged.size() > 0) {
        QCoro::Task<QString> hashing = staged.hashExisting();
        outcome.problem = co_await hashing;
    }
    // With 1048581 of 2097163 bytes kept and pieces of 300000, the loop appends three full pieces
    // and one of 148582, as mid() stops at the end of the bytes. When everything is already there
    // it does not run.
    for (qsizetype at = staged.size(); outcome.problem.isEmpty() && at < bytes.size();
         at += piece) {
        // The piece before is settled before the next is appended, and its problem is picked up
        // here. The last piece is left to finish().
        QCoro::Task<QString> settling = staged.settle();
        outcome.problem = co_await settling;
        staged.append(bytes.mid(at, piece));
    }
    // Finishing is awaited after a failure too, but its own problem counts only when there was
    // none before, so the first cause is the one reported.
    QCoro::Task<QString> finishing = staged.finish();
    const QString last = co_await finishing;
    if (outcome.problem.isEmpty())
        outcome.problem = last;
    outcome.digest = staged.hexDigest();
    outcome.size = staged.size();
    co_return outcome;
}

// Fills `path` from a local file the way a file:// download does.
QCoro::Task<Outcome> copyInPieces(QString path, QString sourcePath, qint64 piece, QThreadPool *pool)
{
    Outcome outcome;
    QFile source(sourcePath);
    // Opened before the StagedFile exists, so an unreadable source returns without touching the
    // target path.
    if (!source.open(QIODevice::ReadOnly)) {
        outcome.problem = source.errorString();
        co_return outcome;
    }
    StagedFile staged(path, *pool);
    outcome.problem = staged.open();
    if (outcome.problem.isEmpty() && staged.size() > 0) {
        QCoro::Task<QString> hashing = staged.hashExisting();
        outcome.problem = co_await hashing;
    }
    // staged.size() is both the progress and the offset in the source, so each copy is settled
    // before it is read again. An empty source skips the loop.
    while (outcome.problem.isEmpty() && staged.size() < source.size()) {
        // The last piece is cut to what remains: 3145735 bytes in pieces of 500001 make six full
        // ones and a seventh of 145729.
        staged.copyFrom(source.handle(), staged.size(), qMin(piece, source.size() - staged.size()));
        QCoro::Task<QString> settling = staged.settle();
        outcome.problem = co_await settling;
    }
    QCoro::Task<QString> finishing = staged.finish();
    const QString last = co_await finishing;
    if (outcome.problem.isEmpty())
        outcome.problem = last;
    outcome.digest = staged.hexDigest();
    outcome.size = staged.size();
    co_return outcome;
}

} // namespace

class TestStagedFile : public QObject
{
    Q_OBJECT

private:
    // Shared by the StagedFile objects of these tests, which hold a reference to it or are handed
    // its address.
    QThreadPool m_pool;
    QTemporaryDir m_dir;
    int m_count = 0;

    // Counts up with each call, so every data row gets a path of its own (file1.bin, file2.bin)
    // and finds no leftovers from the row before.
    QString freshPath() { return m_dir.filePath(QStringLiteral("file%1.bin").arg(++m_count)); }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        m_pool.setMaxThreadCount(2);
    }

    void sha256MatchesKnownDigests_data()
    {
        QTest::addColumn<QByteArrayList>("parts");
        QTest::addColumn<QString>("digest");
        const QString abc
            = QStringLiteral("ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
        QTest::newRow("nothing")
            << QByteArrayList {}
            << QStringLiteral("e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
        QTest::newRow("abc at once") << QByteArrayList { "abc" } << abc;
        QTest::newRow("abc in parts, one empty") << QByteArrayList { "a", "", "bc" } << abc;
        const QByteArray million(1000000, 'a');
        // SHA-256 works on blocks of 64 bytes. The first part, 333333 bytes, leaves 21 over, so
        // the second has to complete a partly filled block.
        QTest::newRow("a million a's")
            << QByteArrayList { million.left(333333), million.mid(333333) }
            << QStringLiteral("cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0");
    }
    void sha256MatchesKnownDigests()
    {
        QFETCH(QByteArrayList, parts);
        QFETCH(QString, digest);
        Sha256 hash;
        for (const QByteArray &part : parts) {
            hash.add(part);
            // Looking at the digest midway must not end or disturb the hash.
            QVERIFY(!hash.hexDigest().isEmpty());
        }
        QCOMPARE(hash.hexDigest(), digest);
        // After reset() the used object has to hash like a new one, with nothing of the earlier
        // parts left in it.
        hash.reset();
        hash.add("abc");
        QCOMPARE(
            hash.hexDigest(),
            QStringLiteral("ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"));
    }

    void piecesFromTheNetworkAreWrittenAndHashed_data()
    {
        QTest::addColumn<qsizetype>("size");
        QTest::addColumn<qsizetype>("piece");
        // No piece is ever appended here: opening and finishing alone have to leave an empty file
        // and the digest of no bytes.
        QTest::newRow("empty") << qsizetype(0) << qsizetype(16);
        QTest::newRow("one byte at a time") << qsizetype(300) << qsizetype(1);
        // Fifteen pieces of 65537 bytes and a last one of 16948.
        QTest::newRow("uneven pieces") << qsizetype(1000003) << qsizetype(65537);
        QTest::newRow("all at once") << qsizetype(3 * 1024 * 1024) << qsizetype(4 * 1024 * 1024);
    }
    void piecesFromTheNetworkAreWrittenAndHashed()
    {
        QFETCH(qsizetype, size);
        QFETCH(qsizetype, piece);
        const QByteArray bytes = randomBytes(size, quint32(size));
        const QString path = freshPath();
        const auto run
            = OrvyTest::runTask(appendInPieces(path, bytes, piece, Leftover::Continue, &m_pool));
        QVERIFY2(run.succeeded(), qPrintable(run.failureText()));
        const Outcome &outcome = run.get();
        QCOMPARE(outcome.problem, QString());
        QCOMPARE(outcome.size, qint64(size));
        QCOMPARE(outcome.digest, sha256Of(bytes));
        QCOMPARE(fileBytes(path), bytes);
    }

    void aFileBegunEarlierIsContinued_data()
    {
        QTest::addColumn<Leftover>("leftover");
        QTest::addColumn<bool>("leftoverIsRight");
        QTest::addColumn<bool>("matches");
        QTest::newRow("right part, continued") << Leftover::Continue << true << true;
        // The part kept from before counts: a wrong one shows in the digest.
        QTest::newRow("wrong part, continued") << Leftover::Continue << false << false;
        QTest::newRow("wrong part, thrown away") << Leftover::Discard << false << true;
    }
    void aFileBegunEarlierIsContinued()
    {
        QFETCH(Leftover, leftover);
        QFETCH(bool, leftoverIsRight);
        QFETCH(bool, matches);
        const QByteArray bytes = randomBytes(2 * 1024 * 1024 + 11, 3);
        QByteArray firstPart = bytes.left(1024 * 1024 + 5);
        // Flips one bit in a copy, so bytes stays right and the length is unchanged. Only the
        // digest can show the difference.
        if (!leftoverIsRight)
            firstPart[100] = char(firstPart.at(100) ^ 1);
        const QString path = freshPath();
        writeFile(path, firstPart);
        const auto run = OrvyTest::runTask(appendInPieces(path, bytes, 300000, leftover, &m_pool));
        QVERIFY2(run.succeeded(), qPrintable(run.failureText()));
        QCOMPARE(run.get().problem, QString());
        QCOMPARE(run.get().size, qint64(bytes.size()));
        // For the wrong part that is continued, matches is false: the digests have to differ, not
        // merely be allowed to.
        QCOMPARE(run.get().digest == sha256Of(bytes), matches);
        // Holds for every row: even with wrong content, the digest describes the bytes that are on
        // disk.
        QCOMPARE(run.get().digest, sha256Of(fileBytes(path)));
    }

    void aLocalFileIsCopiedAndHashed_data()
    {
        QTest::addColumn<qsizetype>("size");
        QTest::addColumn<qint64>("piece");
        QTest::addColumn<qsizetype>("alreadyThere");
        QTest::addColumn<bool>("otherFileSystem");
        QTest::newRow("empty") << qsizetype(0) << qint64(1024) << qsizetype(0) << false;
        QTest::newRow("one piece")
            << qsizetype(70000) << qint64(1024 * 1024) << qsizetype(0) << false;
        QTest::newRow("many uneven pieces")
            << qsizetype(3 * 1024 * 1024 + 7) << qint64(500001) << qsizetype(0) << false;
        // 1911168 bytes remain after the first 1234567, copied as one full piece and one of
        // 862592.
        QTest::newRow("continued")
            << qsizetype(3 * 1024 * 1024 + 7) << qint64(1024 * 1024) << qsizetype(1234567) << false;
        QTest::newRow("from another file system")
            << qsizetype(2 * 1024 * 1024 + 3) << qint64(1024 * 1024) << qsizetype(0) << true;
    }
    void aLocalFileIsCopiedAndHashed()
    {
        QFETCH(qsizetype, size);
        QFETCH(qint64, piece);
        QFETCH(qsizetype, alreadyThere);
        QFETCH(bool, otherFileSystem);
        // Stays empty except for the row that needs a second file system; its folder is removed
        // however the test returns.
        std::unique_ptr<QTemporaryDir> elsewhere;
        QString sourcePath = freshPath();
        if (otherFileSystem) {
            // Memory-backed, so the kernel cannot copy straight into the test's
            // folder on disk and the copy goes through a buffer of ours.
            elsewhere
                = std::make_unique<QTemporaryDir>(QStringLiteral("/dev/shm/orvy-staged-XXXXXX"));
            // Skips this row where /dev/shm cannot hold the folder or lies on the same device as
            // the test's own, since the copy would then not cross file systems.
            if (!elsewhere->isValid()
                || QStorageInfo(elsewhere->path()).device() == QStorageInfo(m_dir.path()).device())
                QSKIP("no second file system to copy from");
            sourcePath = elsewhere->filePath(QStringLiteral("source.bin"));
        }
        const QByteArray bytes = randomBytes(size, quint32(size + 1));
        writeFile(sourcePath, bytes);
        const QString path = freshPath();
        // The part already there is a true beginning of the source, so copyInPieces hashes it and
        // copies only the rest.
        if (alreadyThere > 0)
            writeFile(path, bytes.left(alreadyThere));
        const auto run = OrvyTest::runTask(copyInPieces(path, sourcePath, piece, &m_pool));
        QVERIFY2(run.succeeded(), qPrintable(run.failureText()));
        QCOMPARE(run.get().problem, QString());
        QCOMPARE(run.get().size, qint64(size));
        QCOMPARE(run.get().digest, sha256Of(bytes));
        QCOMPARE(fileBytes(path), bytes);
    }

    void aFolderInTheWayIsReported()
    {
        const QString path = freshPath();
        // With a folder at the path, open() has to return the problem as text. It is a plain call,
        // so no task is run here.
        QVERIFY(QDir().mkpath(path));
        StagedFile staged(path, m_pool);
        QVERIFY(!staged.open().isEmpty());
    }
};

QTEST_GUILESS_MAIN(TestStagedFile)
#include "test_staged_file.moc"
