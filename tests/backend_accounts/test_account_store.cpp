// The accounts database on its own: the guards that keep a change from being
// made on numbers that moved, and changes that fail leaving nothing behind.
#include "accounts/account_store.h"

#include <QTemporaryDir>
#include <QTest>

using namespace orvy::backend;

namespace {

const QDateTime moment(QDate(2026, 3, 10), QTime(9, 0));

} // namespace

class TestAccountStore : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<AccountStore> m_store;

    StoredUser user(const QString &key)
    {
        bool failed = true;
        const std::optional<StoredUser> found = m_store->userByNameKey(key, &failed);
        if (failed || !found)
            qWarning() << "no user" << key;
        return found.value_or(StoredUser());
    }

private Q_SLOTS:
    void init()
    {
        m_dir = std::make_unique<QTemporaryDir>();
        m_store
            = std::make_unique<AccountStore>(m_dir->filePath(QStringLiteral("a/accounts.sqlite")));
        QString error;
        QVERIFY2(m_store->open(&error), qPrintable(error));
        QCOMPARE(m_store->insertUser(QStringLiteral("Ann"), QStringLiteral("ann"), "$argon2id$x",
                                     moment),
                 AccountStore::Outcome::Done);
    }

    void cleanup()
    {
        m_store.reset();
        m_dir.reset();
    }

    void nameKeysAreUnique()
    {
        QCOMPARE(m_store->insertUser(QStringLiteral("ANN"), QStringLiteral("ann"), "$argon2id$y",
                                     moment),
                 AccountStore::Outcome::Conflict);
        QCOMPARE(user(QStringLiteral("ann")).username, QStringLiteral("Ann"));
        QCOMPARE(user(QStringLiteral("ann")).passwordHash, QByteArray("$argon2id$x"));
    }

    void staleSignInIsNotWritten()
    {
        const StoredUser before = user(QStringLiteral("ann"));
        QCOMPARE(m_store->recordSignIn(before, moment.date(), 1, 10), AccountStore::Outcome::Done);
        // The same decision made again from the old row must not pay twice.
        QCOMPARE(m_store->recordSignIn(before, moment.date(), 1, 10),
                 AccountStore::Outcome::Conflict);
        const StoredUser after = user(QStringLiteral("ann"));
        QCOMPARE(after.points, 10);
        QCOMPARE(after.streak, 1);
        QCOMPARE(after.lastSignIn, moment.date());
    }

    void staleThemeChangeIsNotWritten()
    {
        StoredUser before = user(QStringLiteral("ann"));
        QCOMPARE(m_store->recordSignIn(before, moment.date(), 1, 60), AccountStore::Outcome::Done);
        before = user(QStringLiteral("ann"));
        QCOMPARE(m_store->recordThemeChange(before, 10, QStringLiteral("E74C3C"), 50, moment),
                 AccountStore::Outcome::Done);
        QCOMPARE(m_store->recordThemeChange(before, 10, QStringLiteral("27AE60"), 50, moment),
                 AccountStore::Outcome::Conflict);
        const StoredUser after = user(QStringLiteral("ann"));
        QCOMPARE(after.points, 10);
        QCOMPARE(after.themeColor, QStringLiteral("E74C3C"));
        QCOMPARE(after.themePaid, 50);
        QCOMPARE(after.themePaidAt, moment);
    }

    void refusedChangeLeavesTheRowAsItWas()
    {
        const StoredUser before = user(QStringLiteral("ann"));
        // Points may never go below zero; the database itself refuses it.
        QCOMPARE(m_store->recordThemeChange(before, -5, QStringLiteral("E74C3C"), 50, moment),
                 AccountStore::Outcome::Failed);
        const StoredUser after = user(QStringLiteral("ann"));
        QCOMPARE(after.points, 0);
        QVERIFY(after.themeColor.isEmpty());
        QVERIFY(!after.themePaidAt.isValid());
        // And the connection is usable afterwards: no transaction was left open.
        QCOMPARE(m_store->recordThemeChange(before, 0, QStringLiteral("4A90D9"), 0, QDateTime()),
                 AccountStore::Outcome::Done);
        QCOMPARE(user(QStringLiteral("ann")).themeColor, QStringLiteral("4A90D9"));
    }

    void sessionsExpireAndEnd()
    {
        const qint64 id = user(QStringLiteral("ann")).id;
        QCOMPARE(m_store->addSession(id, "digest-1", moment, moment.addSecs(60)),
                 AccountStore::Outcome::Done);
        bool failed = true;
        QVERIFY(m_store->userBySession("digest-1", moment.addSecs(59), &failed));
        QVERIFY(!failed);
        QVERIFY(!m_store->userBySession("digest-1", moment.addSecs(60), &failed));
        QVERIFY(!failed);
        QCOMPARE(m_store->addSession(id, "digest-2", moment, moment.addSecs(600)),
                 AccountStore::Outcome::Done);
        QCOMPARE(m_store->removeSession("digest-2"), AccountStore::Outcome::Done);
        QVERIFY(!m_store->userBySession("digest-2", moment, &failed));
        QVERIFY(!m_store->userBySession("unknown", moment, &failed));
    }
};

QTEST_GUILESS_MAIN(TestAccountStore)
#include "test_account_store.moc"
