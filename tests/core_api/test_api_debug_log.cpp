// The backend search's debug log in the shared temporary folder: private to
// its user, never written through a planted link or into another user's file
// (the per-user name is used then), and kept to its last megabyte.
#include "discovery_fixture.h"

#include "core/api/api_client_test_access.h"

#include <QDir>
#include <QFile>
#include <QtTest>

#include <sys/stat.h>
#include <unistd.h>

using namespace orvy;

namespace {

constexpr qint64 kKept = 1024 * 1024;
constexpr qint64 kSlack = 64 * 1024;

QByteArray readAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

bool write(const QString &path, const QByteArray &content)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate)
        && file.write(content) == content.size();
}

mode_t modeOf(const QString &path)
{
    struct stat status = {};
    if (::lstat(QFile::encodeName(path).constData(), &status) != 0)
        return 0;
    return status.st_mode & 07777;
}

} // namespace

class TestApiDebugLog : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<DiscoveryFixture> m_fixture;

    QString sharedLog() const
    {
        return m_fixture->tempDirectory() + QStringLiteral("/orvy-api-debug.log");
    }
    QString personalLog() const
    {
        return m_fixture->tempDirectory()
            + QStringLiteral("/orvy-api-debug-%1.log").arg(::geteuid());
    }
    // One scan of the candidate roots: one line each in the log.
    static void scan() { OrvyApiTestAccess::readEndpointFile(true); }
    static qsizetype linesPerScan() { return OrvyApiTestAccess::candidateRoots().size(); }

private Q_SLOTS:
    void init()
    {
        m_fixture = std::make_unique<DiscoveryFixture>();
        QVERIFY(m_fixture->isValid());
        // A found endpoint file would end a scan early, and change its lines.
        const QString stray = m_fixture->strayEndpointFile();
        if (!stray.isEmpty())
            QSKIP(qPrintable(QStringLiteral("an endpoint file lies beside the test program: ")
                             + stray));
    }
    void cleanup() { m_fixture.reset(); }

    // A new log, and one an older version left readable by all, are private.
    void readableByItsOwnerOnly_data()
    {
        QTest::addColumn<bool>("existsBefore");
        QTest::newRow("new") << false;
        QTest::newRow("left readable by all") << true;
    }
    void readableByItsOwnerOnly()
    {
        QFETCH(bool, existsBefore);
        if (existsBefore) {
            QVERIFY(write(sharedLog(), "[api] an older line\n"));
            QVERIFY(::chmod(QFile::encodeName(sharedLog()).constData(), 0644) == 0);
        }
        scan();
        QCOMPARE(modeOf(sharedLog()), mode_t(0600));
        QVERIFY(readAll(sharedLog()).contains("[api] 检查: "));
        QVERIFY(!QFile::exists(personalLog()));
    }

    // A link planted at the shared name is not followed, whether its target
    // exists or not; the lines go to the per-user name.
    void plantedLinkNotFollowed_data()
    {
        QTest::addColumn<bool>("targetExists");
        QTest::newRow("to an existing file") << true;
        QTest::newRow("to a file not yet there") << false;
    }
    void plantedLinkNotFollowed()
    {
        QFETCH(bool, targetExists);
        const QString target = m_fixture->home() + QStringLiteral("/victim");
        if (targetExists)
            QVERIFY(write(target, "precious\n"));
        QVERIFY(QFile::link(target, sharedLog()));
        scan();
        QCOMPARE(QFile::exists(target), targetExists);
        if (targetExists)
            QCOMPARE(readAll(target), QByteArray("precious\n"));
        QCOMPARE(QFile::symLinkTarget(sharedLog()), target);
        QCOMPARE(readAll(personalLog()).count('\n'), linesPerScan());
        QCOMPARE(modeOf(personalLog()), mode_t(0600));
    }

    // Another user's file at the shared name is left alone.
    void anotherUsersFileLeftAlone()
    {
        if (::geteuid() != 0)
            QSKIP("giving a file to another user needs root");
        QVERIFY(write(sharedLog(), "someone else's\n"));
        QVERIFY(::chmod(QFile::encodeName(sharedLog()).constData(), 0666) == 0);
        QVERIFY(::chown(QFile::encodeName(sharedLog()).constData(), 65534, 65534) == 0);
        scan();
        QCOMPARE(readAll(sharedLog()), QByteArray("someone else's\n"));
        QCOMPARE(readAll(personalLog()).count('\n'), linesPerScan());
    }

    // Grown past its size (and the slack that spares a cut at every line), the
    // log is cut to its newest whole lines within 1 MB; the rest of the scan's
    // lines follow.
    void keepsTheLastMegabyte()
    {
        QByteArray old;
        for (int i = 0; old.size() <= kKept + kSlack; ++i)
            old += "[api] old line " + QByteArray::number(i) + '\n';
        QVERIFY(write(sharedLog(), old));
        scan();
        const QByteArray kept = readAll(sharedLog());
        const QByteArray scanned = kept.mid(kept.indexOf("[api] 检查"));
        QCOMPARE(scanned.count('\n'), linesPerScan());
        const qsizetype firstLine = scanned.indexOf('\n') + 1;
        // Cut after the first of the scan's lines: at most 1 MB then.
        QVERIFY2(kept.size() - (scanned.size() - firstLine) <= kKept,
                 qPrintable(QString::number(kept.size())));
        QVERIFY2(kept.size() - (scanned.size() - firstLine) > kKept - 100,
                 qPrintable(QString::number(kept.size())));
        // The newest lines, whole and in order.
        QVERIFY(kept.startsWith("[api] old line "));
        const QByteArray all = old + scanned;
        QVERIFY(all.endsWith(kept));
        QCOMPARE(all.at(all.size() - kept.size() - 1), '\n');

        // Below the slack, lines are only added.
        scan();
        QCOMPARE(readAll(sharedLog()).size(),
                 kept.size() + (kept.size() - kept.indexOf("[api] 检查")));
    }
};

QTEST_GUILESS_MAIN(TestApiDebugLog)
#include "test_api_debug_log.moc"
