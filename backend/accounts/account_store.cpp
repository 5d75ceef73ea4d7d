/*
 * Keeps users and their login sessions in one SQLite file. open() has to succeed first: it
 * registers the named connection, creates the tables and has migrate() bring an older file up to
 * date. After that, each method fetches the connection by name. Writes run inside a Transaction
 * and answer with an Outcome, while the two user lookups share one column list and one row reader,
 * fetchOne(). Changes to points go through updateIfUnchanged(), which compares the row with the
 * StoredUser the caller read earlier.
 */
#include "accounts/account_store.h"

#include "accounts/user_name.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>

namespace orvy::backend {

namespace {

// Dates are stored as ISO text, the same form fetchOne() parses, so a date read from a row and
// bound again compares equal in the guard of recordSignIn(). An invalid date becomes NULL.
QVariant dateValue(const QDate &date)
{
    return date.isValid() ? QVariant(date.toString(Qt::ISODate))
                          : QVariant(QMetaType(QMetaType::QString));
}

// Milliseconds since the epoch do not depend on the time zone the moment was expressed in. An
// invalid moment is stored as NULL, which fetchOne() leaves as an invalid QDateTime.
QVariant momentValue(const QDateTime &moment)
{
    return moment.isValid() ? QVariant(moment.toMSecsSinceEpoch())
                            : QVariant(QMetaType(QMetaType::LongLong));
}

// "IS ?" in the guards below compares NULL with NULL as equal, which is what
// a never-set column must do.
QVariant colorValue(const QString &color)
{
    // fetchOne() reads a NULL colour as an empty string, so an empty one is turned back into NULL
    // here to match such a row.
    return color.isEmpty() ? QVariant(QMetaType(QMetaType::QString)) : QVariant(color);
}

// Rolls back unless committed, so every early return leaves the file as it was.
class Transaction
{
public:
    explicit Transaction(QSqlDatabase db)
        : m_db(std::move(db))
        , m_open(m_db.transaction())
    {
    }
    ~Transaction()
    {
        if (m_open)
            m_db.rollback();
    }
    bool isOpen() const { return m_open; }
    bool commit()
    {
        if (!m_open)
            return false;
        // Cleared before the commit is tried, so the destructor does not roll back a second time
        // after either result.
        m_open = false;
        if (m_db.commit())
            return true;
        // SQLite can leave the transaction open when a commit fails, for instance on a busy file.
        // Without this rollback the next transaction() on the connection would fail.
        m_db.rollback();
        return false;
    }

private:
    // Must stay declared before m_open, whose initializer calls m_db.transaction(): members are
    // initialized in declaration order.
    QSqlDatabase m_db;
    bool m_open;
};

// One UPDATE whose WHERE also names the row's values as they were read: when
// another change came in between, no row matches and the outcome is Conflict.
AccountStore::Outcome updateIfUnchanged(QSqlDatabase db, const QString &statement,
                                        const QVariantList &values)
{
    Transaction transaction(db);
    if (!transaction.isOpen())
        return AccountStore::Outcome::Failed;
    QSqlQuery update(db);
    update.prepare(statement);
    // Values are bound by position, so the list must follow the order of the question marks, those
    // in SET first and those in WHERE after.
    for (const QVariant &value : values)
        update.addBindValue(value);
    if (!update.exec())
        return AccountStore::Outcome::Failed;
    // Both callers select by primary key, so the count is 0 or 1. SQLite also counts a matched row
    // whose new values equal the old ones, so 0 means that the row is gone or a guarded value
    // differs.
    if (update.numRowsAffected() != 1)
        return AccountStore::Outcome::Conflict;
    return transaction.commit() ? AccountStore::Outcome::Done : AccountStore::Outcome::Failed;
}

// The layout this code writes; PRAGMA user_version holds the one a file has.
// 0: names compared only by username_key (NFC, case folded).
// 1: name_key (NFKC, case folded) added, filled for every row.
constexpr int kSchemaVersion = 1;

bool execAll(QSqlDatabase db, std::initializer_list<const char *> statements, QString *error)
{
    for (const char *statement : statements) {
        QSqlQuery query(db);
        if (!query.exec(QString::fromLatin1(statement))) {
            *error = query.lastError().text();
            return false;
        }
    }
    return true;
}

// fetchOne() reads these by position, 0 for u.id up to 8 for u.theme_paid_at, so a change in the
// order here needs the same change there. Queries using the list must give users the alias u.
const char userColumns[]
    = "u.id, u.username, u.password_hash, u.points, u.streak, u.last_sign_in, u.theme_color, "
      "u.theme_paid, u.theme_paid_at";

} // namespace

// The object's address in hexadecimal makes the connection name unique among living stores: one at
// 0x7f10 gets "orvy-accounts-7f10". The class cannot be copied, so the name stays with its object.
AccountStore::AccountStore(QString databasePath)
    : m_path(std::move(databasePath))
    , m_connectionName(
          QStringLiteral("orvy-accounts-%1").arg(reinterpret_cast<quintptr>(this), 0, 16))
{
}

AccountStore::~AccountStore()
{
    if (QSqlDatabase::contains(m_connectionName)) {
        // The handle is a temporary that is gone at the end of this statement. removeDatabase()
        // expects no handle to the connection to be in use any more.
        QSqlDatabase::database(m_connectionName, false).close();
        QSqlDatabase::removeDatabase(m_connectionName);
    }
}

QSqlDatabase AccountStore::database() const
{
    // false keeps Qt from opening a closed connection behind the caller's back; the transaction or
    // query that follows then fails and is reported.
    return QSqlDatabase::database(m_connectionName, false);
}

bool AccountStore::open(QString *error)
{
    // SQLite creates a missing file but not its directories. If this fails, db.open() below
    // reports the error.
    QDir().mkpath(QFileInfo(m_path).absolutePath());
    // Must be asked before db.open(), which creates a missing file. Asked afterwards it would be
    // true for a new file too, and the permissions would not be narrowed.
    const bool existed = QFile::exists(m_path);
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_connectionName);
    db.setDatabaseName(m_path);
    if (!db.open()) {
        *error = db.lastError().text();
        return false;
    }
    // Only password and token digests are inside, but the file is still
    // nobody else's business on a shared machine.
    if (!existed)
        QFile::setPermissions(m_path, QFileDevice::ReadOwner | QFileDevice::WriteOwner);

    // username_key stays UNIQUE: names registered before name_key existed are
    // unique in it, and it is what still tells apart two of them that
    // name_key puts together. name_key cannot be UNIQUE for that same reason;
    // insertUser() keeps new names unique in it.
    if (!execAll(db,
                 {
                     "PRAGMA foreign_keys = ON",
                     "CREATE TABLE IF NOT EXISTS users ("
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
                     " created_at INTEGER NOT NULL,"
                     " name_key TEXT)",
                     "CREATE TABLE IF NOT EXISTS sessions ("
                     " token_digest TEXT PRIMARY KEY,"
                     " user_id INTEGER NOT NULL REFERENCES users(id) ON DELETE CASCADE,"
                     " created_at INTEGER NOT NULL,"
                     " expires_at INTEGER NOT NULL)",
                     "CREATE INDEX IF NOT EXISTS sessions_by_expiry ON sessions(expires_at)",
                 },
                 error))
        return false;
    // CREATE TABLE IF NOT EXISTS leaves an older users table as it is, without name_key, so the
    // column can only be added in this later step.
    return migrate(error);
}

// Brings a file written by an older backend to the current layout, in one
// transaction, so a crash halfway leaves the old layout whole.
bool AccountStore::migrate(QString *error)
{
    QSqlDatabase db = database();
    QSqlQuery version(db);
    if (!version.exec(QStringLiteral("PRAGMA user_version")) || !version.next()) {
        *error = version.lastError().text();
        return false;
    }
    // A new file reports 0 and so passes through the migration too, which gives it the index and
    // the version number. A file with a higher number is left untouched.
    if (version.value(0).toInt() >= kSchemaVersion)
        return true;

    Transaction transaction(db);
    if (!transaction.isOpen()) {
        *error = db.lastError().text();
        return false;
    }
    // A file made by this backend has the column already; an older one gets it.
    QSqlQuery columns(db);
    bool hasNameKey = false;
    if (!columns.exec(QStringLiteral("PRAGMA table_info(users)"))) {
        *error = columns.lastError().text();
        return false;
    }
    // table_info gives one row per column with its name at index 1. Reading to the end also
    // finishes the statement before the table is altered.
    while (columns.next())
        hasNameKey = hasNameKey || columns.value(1).toString() == u"name_key";
    if (!hasNameKey && !execAll(db, { "ALTER TABLE users ADD COLUMN name_key TEXT" }, error))
        return false;

    QSqlQuery rows(db);
    if (!rows.exec(QStringLiteral("SELECT id, username FROM users WHERE name_key IS NULL"))) {
        *error = rows.lastError().text();
        return false;
    }
    // The rows are collected first because the updates below change name_key, the very column the
    // SELECT filters on.
    QList<QPair<qint64, QString>> unkeyed;
    while (rows.next())
        unkeyed.append({ rows.value(0).toLongLong(), rows.value(1).toString() });
    QSqlQuery fill(db);
    fill.prepare(QStringLiteral("UPDATE users SET name_key = ? WHERE id = ?"));
    // Prepared once and run for each row; after exec(), addBindValue() starts again at the first
    // placeholder.
    for (const auto &[id, username] : unkeyed) {
        fill.addBindValue(UserName::key(username));
        fill.addBindValue(id);
        if (!fill.exec()) {
            *error = fill.lastError().text();
            return false;
        }
    }
    // The index needs name_key, so open() could not create it for an older file. The version is
    // part of the database file and rolls back with the rest. Its literal must change together
    // with kSchemaVersion: with the constant at 2 and the literal still 1, each open would migrate
    // again.
    if (!execAll(db,
                 { "CREATE INDEX IF NOT EXISTS users_by_name_key ON users(name_key)",
                   "PRAGMA user_version = 1" },
                 error))
        return false;
    if (!transaction.commit()) {
        *error = db.lastError().text();
        return false;
    }

    // Runs after the commit and only informs, so a failure here does not fail the migration. Both
    // rows of a pair are counted: two accounts sharing one name_key give 2.
    QSqlQuery shared(db);
    if (shared.exec(QStringLiteral("SELECT COUNT(*) FROM users u WHERE EXISTS (SELECT 1 FROM "
                                   "users o WHERE o.name_key = u.name_key AND o.id <> u.id)"))
        && shared.next() && shared.value(0).toInt() > 0)
        qWarning("%d accounts share their name with another once names are compared in "
                 "compatibility form; each still logs in by the name it was registered with",
                 shared.value(0).toInt());
    return true;
}

AccountStore::Outcome AccountStore::insertUser(const QString &username,
                                               const QByteArray &passwordHash, const QDateTime &now)
{
    // name_key has no UNIQUE constraint, so the lookup below is what keeps new names apart in it.
    // username_key is looked up too, because a violation of its constraint in the INSERT would
    // come back as Failed instead of Conflict.
    const QString key = UserName::key(username);
    const QString legacyKey = UserName::legacyKey(username);
    Transaction transaction(database());
    if (!transaction.isOpen())
        return Outcome::Failed;
    QSqlQuery exists(database());
    exists.prepare(QStringLiteral("SELECT 1 FROM users WHERE name_key = ? OR username_key = ?"));
    exists.addBindValue(key);
    exists.addBindValue(legacyKey);
    if (!exists.exec())
        return Outcome::Failed;
    if (exists.next())
        return Outcome::Conflict;
    QSqlQuery insert(database());
    // The columns left out take their defaults: points, streak and theme_paid are 0, the others
    // NULL.
    insert.prepare(QStringLiteral(
        "INSERT INTO users (username, username_key, name_key, password_hash, created_at) "
        "VALUES (?, ?, ?, ?, ?)"));
    insert.addBindValue(username);
    insert.addBindValue(legacyKey);
    insert.addBindValue(key);
    insert.addBindValue(QString::fromLatin1(passwordHash));
    insert.addBindValue(now.toMSecsSinceEpoch());
    if (!insert.exec())
        return Outcome::Failed;
    return transaction.commit() ? Outcome::Done : Outcome::Failed;
}

// Expects a prepared and bound query that selects userColumns. When *failed is false, an empty
// result means that no row was found.
std::optional<StoredUser> AccountStore::fetchOne(QSqlQuery &query, bool *failed)
{
    *failed = !query.exec();
    if (*failed || !query.next())
        return std::nullopt;
    StoredUser user;
    user.id = query.value(0).toLongLong();
    user.username = query.value(1).toString();
    user.passwordHash = query.value(2).toString().toLatin1();
    user.points = query.value(3).toLongLong();
    user.streak = query.value(4).toInt();
    user.lastSignIn = QDate::fromString(query.value(5).toString(), Qt::ISODate);
    user.themeColor = query.value(6).toString();
    user.themePaid = query.value(7).toInt();
    // NULL would convert to 0, which is a valid moment in 1970, so it has to be tested for
    // explicitly.
    if (!query.value(8).isNull())
        user.themePaidAt = QDateTime::fromMSecsSinceEpoch(query.value(8).toLongLong());
    return user;
}

std::optional<StoredUser> AccountStore::userByName(const QString &username, bool *failed)
{
    // A key held by one row names that row. Two older accounts may share one
    // key (registered before it existed, say "admin" and "ＡＤＭＩＮ"); then
    // each is found by the key it was registered under, so neither is lost.
    QSqlQuery query(database());
    // If one account was registered as "ＡＤＭＩＮ", typing "admin" finds it, since it alone holds that
    // name_key. If "admin" exists as well, the count is 2 and username_key decides.
    query.prepare(QStringLiteral("SELECT %1 FROM users u WHERE u.name_key = ? AND (u.username_key "
                                 "= ? OR (SELECT COUNT(*) FROM users o WHERE o.name_key = "
                                 "u.name_key) = 1)")
                      .arg(QLatin1String(userColumns)));
    query.addBindValue(UserName::key(username));
    query.addBindValue(UserName::legacyKey(username));
    return fetchOne(query, failed);
}

std::optional<StoredUser> AccountStore::userBySession(const QByteArray &tokenDigest,
                                                      const QDateTime &now, bool *failed)
{
    QSqlQuery query(database());
    // A session is over at the very millisecond it expires, the same limit addSession() uses for
    // deleting. Until that purge an expired row may remain, but it is not matched here.
    query.prepare(QStringLiteral("SELECT %1 FROM sessions s JOIN users u ON u.id = s.user_id "
                                 "WHERE s.token_digest = ? AND s.expires_at > ?")
                      .arg(QLatin1String(userColumns)));
    query.addBindValue(QString::fromLatin1(tokenDigest));
    query.addBindValue(now.toMSecsSinceEpoch());
    return fetchOne(query, failed);
}

AccountStore::Outcome AccountStore::addSession(qint64 userId, const QByteArray &tokenDigest,
                                               const QDateTime &now, const QDateTime &expires)
{
    Transaction transaction(database());
    if (!transaction.isOpen())
        return Outcome::Failed;
    QSqlQuery purge(database());
    purge.prepare(QStringLiteral("DELETE FROM sessions WHERE expires_at <= ?"));
    purge.addBindValue(now.toMSecsSinceEpoch());
    if (!purge.exec())
        return Outcome::Failed;
    // If this fails, for example on an unknown user or a digest already present, the purge above
    // is rolled back with it.
    QSqlQuery insert(database());
    insert.prepare(
        QStringLiteral("INSERT INTO sessions (token_digest, user_id, created_at, expires_at) "
                       "VALUES (?, ?, ?, ?)"));
    insert.addBindValue(QString::fromLatin1(tokenDigest));
    insert.addBindValue(userId);
    insert.addBindValue(now.toMSecsSinceEpoch());
    insert.addBindValue(expires.toMSecsSinceEpoch());
    if (!insert.exec())
        return Outcome::Failed;
    return transaction.commit() ? Outcome::Done : Outcome::Failed;
}

// The number of deleted rows is not looked at, so removing an unknown or already removed session
// also gives Done.
AccountStore::Outcome AccountStore::removeSession(const QByteArray &tokenDigest)
{
    Transaction transaction(database());
    if (!transaction.isOpen())
        return Outcome::Failed;
    QSqlQuery remove(database());
    remove.prepare(QStringLiteral("DELETE FROM sessions WHERE token_digest = ?"));
    remove.addBindValue(QString::fromLatin1(tokenDigest));
    if (!remove.exec())
        return Outcome::Failed;
    return transaction.commit() ? Outcome::Done : Outcome::Failed;
}

// With 120 points read and a reward of 12, the row goes to 132 only if it still holds 120 and the
// same last date. Repeating the call with the same before then gives Conflict.
AccountStore::Outcome AccountStore::recordSignIn(const StoredUser &before, const QDate &today,
                                                 int newStreak, int reward)
{
    return updateIfUnchanged(
        database(),
        QStringLiteral("UPDATE users SET points = points + ?, streak = ?, last_sign_in = ? "
                       "WHERE id = ? AND points = ? AND last_sign_in IS ?"),
        { reward, newStreak, dateValue(today), before.id, before.points,
          dateValue(before.lastSignIn) });
}

// Takes the new total, not a difference; the guard on the old points keeps it from overwriting a
// reward added meanwhile. A negative total breaks the table's CHECK and gives Failed.
AccountStore::Outcome AccountStore::recordThemeChange(const StoredUser &before, qint64 newPoints,
                                                      const QString &color, int paid,
                                                      const QDateTime &paidAt)
{
    return updateIfUnchanged(
        database(),
        QStringLiteral(
            "UPDATE users SET points = ?, theme_color = ?, theme_paid = ?, theme_paid_at = ? "
            "WHERE id = ? AND points = ? AND theme_color IS ?"),
        { newPoints, color, paid, momentValue(paidAt), before.id, before.points,
          colorValue(before.themeColor) });
}

} // namespace orvy::backend
