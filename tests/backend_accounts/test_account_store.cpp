// The accounts database on its own: the guards that keep a change from being
// made on numbers that moved, and changes that fail leaving nothing behind.
#include "accounts/account_store.h"

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>

using namespace orvy::backend;

namespace {

// The time is on a whole second, so it comes back equal after being stored, as the themePaidAt
// comparison needs. Every sign-in, session and expiry below is counted from it, never from the
// real clock.
const QDateTime moment(QDate(2026, 3, 10), QTime(9, 0));

struct LegacyRow
{
    QString username; // as it was typed
    // Compatibility forms are not merged in this key, so "admin" and its full-width spelling have
    // different keys and both fit under the UNIQUE constraint.
    QString usernameKey; // NFC, case folded: how names were compared then
    QByteArray passwordHash;
    int points;
};

// An accounts file as a backend that compared names by username_key alone
// left it: no name_key column, user_version 0, one session.
bool writeLegacyDatabase(const QString &path, const QList<LegacyRow> &rows)
{
    const QString connection = QStringLiteral("legacy-writer");
    bool written = true;
    {
        // The inner block ends the life of db and query before removeDatabase() is called. Qt
        // warns that the connection is still in use if either is alive at that point.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connection);
        db.setDatabaseName(path);
        // SQLite creates a missing file but not a missing folder, so the caller has to make the
        // folder first.
        written = db.open();
        QSqlQuery query(db);
        for (const char *statement : {
                 "CREATE TABLE users ("
                 " id INTEGER PRIMARY KEY AUTOINCREMENT,"
                 " username TEXT NOT NULL,"
                 " username_key TEXT NOT NULL UNIQUE,"
                 " password_hash TEXT NOT NULL,"
                 " points INTEGER NOT NULL DEFAULT 0 CHECK (points >= 0),"
                 " streak INTEGER NOT NULL DEFAULT 0,"
                 " last_sign_in TEXT,"
                 " theme_color TEXT,"
                 " theme_paid INTEGER NOT NULL DEFAULT 0,"
                 " theme_paid_at INTEGER,"
                 " created_at INTEGER NOT NULL)",
                 "CREATE TABLE sessions ("
                 " token_digest TEXT PRIMARY KEY,"
                 " user_id INTEGER NOT NULL REFERENCES users(id) ON DELETE CASCADE,"
                 " created_at INTEGER NOT NULL,"
                 " expires_at INTEGER NOT NULL)",
                 "CREATE INDEX sessions_by_expiry ON sessions(expires_at)",
             })
            written = written && query.exec(QString::fromLatin1(statement));
        // Ids follow the order of rows, starting at 1 in the new table. After one failure, written
        // stays false and the && skips every later exec().
        for (const LegacyRow &row : rows) {
            query.prepare(
                QStringLiteral("INSERT INTO users (username, username_key, "
                               "password_hash, points, created_at) VALUES (?, ?, ?, ?, 0)"));
            query.addBindValue(row.username);
            query.addBindValue(row.usernameKey);
            query.addBindValue(QString::fromLatin1(row.passwordHash));
            query.addBindValue(row.points);
            written = written && query.exec();
        }
        // The session belongs to user 1, the first row passed in. It ends a day after moment, so a
        // lookup at moment still finds it.
        written = written
            && query.exec(QStringLiteral("INSERT INTO sessions VALUES ('old-session', 1, 0, %1)")
                              .arg(moment.addDays(1).toMSecsSinceEpoch()));
        db.close();
    }
    QSqlDatabase::removeDatabase(connection);
    return written;
}

} // namespace

// Qt Test runs each private slot as a test, with init() before it and cleanup() after it. Each
// test therefore gets its own folder and database, and none depends on what another wrote.
class TestAccountStore : public QObject
{
    Q_OBJECT

private:
    // Declared before m_store so that, if both are still set at destruction, the store goes first
    // and the folder after it.
    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<AccountStore> m_store;

    // QVERIFY and QCOMPARE leave by a plain return, so they can't be used in a function that
    // returns a value. A missing user gives a warning and a default StoredUser, and the caller's
    // own comparison then fails.
    StoredUser user(const QString &name)
    {
        // Starts as true, so a lookup that never sets the flag counts as failed.
        bool failed = true;
        const std::optional<StoredUser> found = m_store->userByName(name, &failed);
        if (failed || !found)
            qWarning() << "no user" << name;
        return found.value_or(StoredUser());
    }

private Q_SLOTS:
    void init()
    {
        m_dir = std::make_unique<QTemporaryDir>();
        // The folder "a" does not exist yet, so open() has to create it for the tests to get any
        // further.
        m_store
            = std::make_unique<AccountStore>(m_dir->filePath(QStringLiteral("a/accounts.sqlite")));
        QString error;
        QVERIFY2(m_store->open(&error), qPrintable(error));
        // Each test starts with this one account, which has 0 points and no theme.
        QCOMPARE(m_store->insertUser(QStringLiteral("Ann"), "$argon2id$x", moment),
                 AccountStore::Outcome::Done);
    }

    void cleanup()
    {
        // The store goes first because an open database file can keep the folder from being
        // deleted on some platforms.
        m_store.reset();
        m_dir.reset();
    }

    void nameKeysAreUnique()
    {
        QCOMPARE(m_store->insertUser(QStringLiteral("ANN"), "$argon2id$y", moment),
                 AccountStore::Outcome::Conflict);
        // The refused insert must change neither the spelling nor the hash of the first account.
        QCOMPARE(user(QStringLiteral("ann")).username, QStringLiteral("Ann"));
        QCOMPARE(user(QStringLiteral("ann")).passwordHash, QByteArray("$argon2id$x"));
    }

    void staleSignInIsNotWritten()
    {
        // This copy is kept on purpose and used twice. The first call moves the row from 0 to 10
        // points, so the second no longer matches it and the total stays 10, not 20.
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
        // Read again because the sign-in changed the row. The copy now holds 60 points, and a
        // theme for 50 leaves the 10 passed as the new total.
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
        // The same copy serves both calls. The second can succeed only because the failed one left
        // the row unchanged.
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

    // A file from before names were compared in compatibility form gains the
    // new key for every row. Two of its names now count as one ("admin" and
    // "ＡＤＭＩＮ"): both accounts stay, each found by the name it was registered
    // with, and neither name can be registered again.
    void legacyDatabaseIsMigrated()
    {
        // A separate file beside the one init() opened, removed with the same temporary folder.
        const QString path = m_dir->filePath(QStringLiteral("legacy/accounts.sqlite"));
        QVERIFY(QDir().mkpath(QFileInfo(path).absolutePath()));
        QVERIFY(writeLegacyDatabase(
            path,
            {
                { QStringLiteral("admin"), QStringLiteral("admin"), "$argon2id$plain", 30 },
                { QStringLiteral("ＡＤＭＩＮ"), QStringLiteral("ａｄｍｉｎ"), "$argon2id$wide",
                  40 },
                { QStringLiteral("Solo"), QStringLiteral("solo"), "$argon2id$solo", 50 },
            }));

        // Each pass has its own store, destroyed at the end of the pass, so the second opens the
        // file from disk as the first left it.
        for (int opening = 0; opening < 2; ++opening) { // the second finds nothing to do
            AccountStore store(path);
            QString error;
            QVERIFY2(store.open(&error), qPrintable(error));

            // Both admin rows share a new key, so the old key has to decide: "Admin" folds to
            // "admin" and gives the first row, the full-width forms give the second. Full-width
            // "SOLO" matches no old key, but only one row has the new key "solo".
            const QList<QPair<QString, QByteArray>> logins {
                { QStringLiteral("admin"), "$argon2id$plain" },
                { QStringLiteral("Admin"), "$argon2id$plain" },
                { QStringLiteral("ＡＤＭＩＮ"), "$argon2id$wide" },
                { QStringLiteral("ａｄｍｉｎ"), "$argon2id$wide" },
                { QStringLiteral("Solo"), "$argon2id$solo" },
                // One account under a key: found by any form of its name.
                { QStringLiteral("ＳＯＬＯ"), "$argon2id$solo" },
            };
            for (const auto &[name, hash] : logins) {
                bool failed = true;
                const std::optional<StoredUser> found = store.userByName(name, &failed);
                QVERIFY(!failed);
                QVERIFY2(found, qPrintable(name));
                QCOMPARE(found->passwordHash, hash);
            }
            bool failed = true;
            // Safe to dereference below, as the loop above has already found this name.
            const std::optional<StoredUser> wide
                = store.userByName(QStringLiteral("ＡＤＭＩＮ"), &failed);
            QCOMPARE(wide->username, QStringLiteral("ＡＤＭＩＮ"));
            QCOMPARE(wide->points, 40);
            // A name neither was registered with is not guessed at.
            QVERIFY(!store.userByName(QStringLiteral("aＤmin"), &failed));
            // Tells a name that was not found from a query that failed.
            QVERIFY(!failed);
            // Sessions must outlast the migration, so users who were signed in stay signed in.
            QVERIFY(store.userBySession("old-session", moment, &failed));

            // The mixed-width "admin" equals no old key and is refused only through the new one.
            // No row may be added here, since the second pass and the key list below expect just
            // three.
            for (const QString &taken :
                 { QStringLiteral("ADMIN"), QStringLiteral("aｄmin"), QStringLiteral("ｓｏｌｏ") })
                QCOMPARE(store.insertUser(taken, "$argon2id$new", moment),
                         AccountStore::Outcome::Conflict);
        }
        {
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), "legacy-reader");
            db.setDatabaseName(path);
            QVERIFY(db.open());
            QSqlQuery query(db);
            // next() has to move onto the first row before value() can read it.
            QVERIFY(query.exec(QStringLiteral("PRAGMA user_version")) && query.next());
            QCOMPARE(query.value(0).toInt(), 1);
            // The repeated "admin" shows that name_key can't be unique across the whole table.
            QVERIFY(query.exec(QStringLiteral("SELECT name_key FROM users ORDER BY id")));
            QStringList keys;
            while (query.next())
                keys.append(query.value(0).toString());
            QCOMPARE(keys, (QStringList { "admin", "admin", "solo" }));
        }
        QSqlDatabase::removeDatabase(QStringLiteral("legacy-reader"));
    }

    void sessionsExpireAndEnd()
    {
        const qint64 id = user(QStringLiteral("ann")).id;
        QCOMPARE(m_store->addSession(id, "digest-1", moment, moment.addSecs(60)),
                 AccountStore::Outcome::Done);
        bool failed = true;
        // The end time itself is outside the session: it is valid at 59 seconds and over at 60.
        QVERIFY(m_store->userBySession("digest-1", moment.addSecs(59), &failed));
        QVERIFY(!failed);
        QVERIFY(!m_store->userBySession("digest-1", moment.addSecs(60), &failed));
        QVERIFY(!failed);
        // Runs for 600 seconds, so the failed lookup at moment can only come from the removal, not
        // from expiry.
        QCOMPARE(m_store->addSession(id, "digest-2", moment, moment.addSecs(600)),
                 AccountStore::Outcome::Done);
        QCOMPARE(m_store->removeSession("digest-2"), AccountStore::Outcome::Done);
        QVERIFY(!m_store->userBySession("digest-2", moment, &failed));
        QVERIFY(!m_store->userBySession("unknown", moment, &failed));
    }
};

// Runs the tests under a QCoreApplication, so no display is needed. The moc file is included below
// because the Q_OBJECT class is defined in this source file, not in a header.
QTEST_GUILESS_MAIN(TestAccountStore)
#include "test_account_store.moc"
