#include "accounts/account_store.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>

namespace orvy::backend {

namespace {

QVariant dateValue(const QDate &date)
{
    return date.isValid() ? QVariant(date.toString(Qt::ISODate))
                          : QVariant(QMetaType(QMetaType::QString));
}

QVariant momentValue(const QDateTime &moment)
{
    return moment.isValid() ? QVariant(moment.toMSecsSinceEpoch())
                            : QVariant(QMetaType(QMetaType::LongLong));
}

// "IS ?" in the guards below compares NULL with NULL as equal, which is what
// a never-set column must do.
QVariant colorValue(const QString &color)
{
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
        m_open = false;
        if (m_db.commit())
            return true;
        m_db.rollback();
        return false;
    }

private:
    QSqlDatabase m_db;
    bool m_open;
};

const char userColumns[]
    = "u.id, u.username, u.password_hash, u.points, u.streak, u.last_sign_in, u.theme_color, "
      "u.theme_paid, u.theme_paid_at";

} // namespace

AccountStore::AccountStore(QString databasePath)
    : m_path(std::move(databasePath))
    , m_connectionName(
          QStringLiteral("orvy-accounts-%1").arg(reinterpret_cast<quintptr>(this), 0, 16))
{
}

AccountStore::~AccountStore()
{
    if (QSqlDatabase::contains(m_connectionName)) {
        QSqlDatabase::database(m_connectionName, false).close();
        QSqlDatabase::removeDatabase(m_connectionName);
    }
}

QSqlDatabase AccountStore::database() const
{
    return QSqlDatabase::database(m_connectionName, false);
}

bool AccountStore::open(QString *error)
{
    QDir().mkpath(QFileInfo(m_path).absolutePath());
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

    const char *statements[] = {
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
        " created_at INTEGER NOT NULL)",
        "CREATE TABLE IF NOT EXISTS sessions ("
        " token_digest TEXT PRIMARY KEY,"
        " user_id INTEGER NOT NULL REFERENCES users(id) ON DELETE CASCADE,"
        " created_at INTEGER NOT NULL,"
        " expires_at INTEGER NOT NULL)",
        "CREATE INDEX IF NOT EXISTS sessions_by_expiry ON sessions(expires_at)",
    };
    for (const char *statement : statements) {
        QSqlQuery query(db);
        if (!query.exec(QString::fromLatin1(statement))) {
            *error = query.lastError().text();
            return false;
        }
    }
    return true;
}

AccountStore::Outcome AccountStore::insertUser(const QString &username, const QString &nameKey,
                                               const QByteArray &passwordHash, const QDateTime &now)
{
    Transaction transaction(database());
    if (!transaction.isOpen())
        return Outcome::Failed;
    QSqlQuery exists(database());
    exists.prepare(QStringLiteral("SELECT 1 FROM users WHERE username_key = ?"));
    exists.addBindValue(nameKey);
    if (!exists.exec())
        return Outcome::Failed;
    if (exists.next())
        return Outcome::Conflict;
    QSqlQuery insert(database());
    insert.prepare(
        QStringLiteral("INSERT INTO users (username, username_key, password_hash, created_at) "
                       "VALUES (?, ?, ?, ?)"));
    insert.addBindValue(username);
    insert.addBindValue(nameKey);
    insert.addBindValue(QString::fromLatin1(passwordHash));
    insert.addBindValue(now.toMSecsSinceEpoch());
    if (!insert.exec())
        return Outcome::Failed;
    return transaction.commit() ? Outcome::Done : Outcome::Failed;
}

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
    if (!query.value(8).isNull())
        user.themePaidAt = QDateTime::fromMSecsSinceEpoch(query.value(8).toLongLong());
    return user;
}

std::optional<StoredUser> AccountStore::userByNameKey(const QString &nameKey, bool *failed)
{
    QSqlQuery query(database());
    query.prepare(QStringLiteral("SELECT %1 FROM users u WHERE u.username_key = ?")
                      .arg(QLatin1String(userColumns)));
    query.addBindValue(nameKey);
    return fetchOne(query, failed);
}

std::optional<StoredUser> AccountStore::userBySession(const QByteArray &tokenDigest,
                                                      const QDateTime &now, bool *failed)
{
    QSqlQuery query(database());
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

AccountStore::Outcome AccountStore::recordSignIn(const StoredUser &before, const QDate &today,
                                                 int newStreak, int reward)
{
    Transaction transaction(database());
    if (!transaction.isOpen())
        return Outcome::Failed;
    QSqlQuery update(database());
    update.prepare(
        QStringLiteral("UPDATE users SET points = points + ?, streak = ?, last_sign_in = ? "
                       "WHERE id = ? AND points = ? AND last_sign_in IS ?"));
    update.addBindValue(reward);
    update.addBindValue(newStreak);
    update.addBindValue(dateValue(today));
    update.addBindValue(before.id);
    update.addBindValue(before.points);
    update.addBindValue(dateValue(before.lastSignIn));
    if (!update.exec())
        return Outcome::Failed;
    if (update.numRowsAffected() != 1)
        return Outcome::Conflict;
    return transaction.commit() ? Outcome::Done : Outcome::Failed;
}

AccountStore::Outcome AccountStore::recordThemeChange(const StoredUser &before, qint64 newPoints,
                                                      const QString &color, int paid,
                                                      const QDateTime &paidAt)
{
    Transaction transaction(database());
    if (!transaction.isOpen())
        return Outcome::Failed;
    QSqlQuery update(database());
    update.prepare(QStringLiteral(
        "UPDATE users SET points = ?, theme_color = ?, theme_paid = ?, theme_paid_at = ? "
        "WHERE id = ? AND points = ? AND theme_color IS ?"));
    update.addBindValue(newPoints);
    update.addBindValue(color);
    update.addBindValue(paid);
    update.addBindValue(momentValue(paidAt));
    update.addBindValue(before.id);
    update.addBindValue(before.points);
    update.addBindValue(colorValue(before.themeColor));
    if (!update.exec())
        return Outcome::Failed;
    if (update.numRowsAffected() != 1)
        return Outcome::Conflict;
    return transaction.commit() ? Outcome::Done : Outcome::Failed;
}

} // namespace orvy::backend
