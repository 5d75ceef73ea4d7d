// Local files are read only when they are regular files, and the check itself
// never waits: a FIFO nobody writes to is refused at once.
#include "base/regular_file.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>
#include <unistd.h>

using namespace orvy::backend;

// Opens and reads RegularFile objects on a temporary folder that holds a ten-byte file, a folder,
// a FIFO and links to the file and the FIFO. initTestCase lays these out once and the tests only
// read them, so their order does not matter. One test goes through the kinds of path and the other
// checks the read limit.
class TestRegularFile : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_dir;

    QString path(const QString &name) const { return m_dir.path() + u'/' + name; }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        QFile file(path(QStringLiteral("plain")));
        QVERIFY(file.open(QIODevice::WriteOnly));
        QCOMPARE(file.write("0123456789"), 10);
        file.close();
        QVERIFY(QDir(m_dir.path()).mkdir(QStringLiteral("folder")));
        // mkfifo is a system call and needs the name in the file system's encoding, hence
        // encodeName.
        QCOMPARE(::mkfifo(QFile::encodeName(path(QStringLiteral("fifo"))).constData(), 0600), 0);
        // On Unix, link makes a symbolic link: the second path is the new link, the first its
        // target.
        QVERIFY(QFile::link(path(QStringLiteral("plain")), path(QStringLiteral("to-plain"))));
        QVERIFY(QFile::link(path(QStringLiteral("fifo")), path(QStringLiteral("to-fifo"))));
    }

    void opensOnlyRegularFiles_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("opens");
        QTest::addColumn<QString>("error"); // a part of it
        QTest::newRow("regular file") << "plain" << true << "";
        QTest::newRow("link to a regular file") << "to-plain" << true << "";
        QTest::newRow("FIFO") << "fifo" << false << "not a regular file";
        QTest::newRow("link to a FIFO") << "to-fifo" << false << "not a regular file";
        QTest::newRow("folder") << "folder" << false << "folder";
        QTest::newRow("missing") << "missing" << false << "No such file";
    }
    void opensOnlyRegularFiles()
    {
        QFETCH(QString, name);
        QFETCH(bool, opens);
        QFETCH(QString, error);
        // Nothing ever opens the FIFO for writing, so an ordinary blocking open for reading would
        // hang the test here.
        const RegularFile file(path(name));
        QCOMPARE(file.isOpen(), opens);
        QVERIFY2(file.error().contains(error), qPrintable(file.error()));
        if (opens)
            QCOMPARE(file.size(), 10);
    }

    void readsUpToItsLimit()
    {
        RegularFile file(path(QStringLiteral("plain")));
        QCOMPARE(file.read(4), QByteArray("0123"));
        // The second read starts at the beginning again: it gives all ten bytes, not the six left
        // after "0123". A limit above the size is no error.
        QCOMPARE(file.read(100), QByteArray("0123456789"));
        QCOMPARE(file.error(), QString());
    }
};

QTEST_GUILESS_MAIN(TestRegularFile)
#include "test_regular_file.moc"
