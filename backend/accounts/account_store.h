#pragma once

#include <QByteArray>
#include <QDate>
#include <QDateTime>
#include <QSqlDatabase>
#include <QString>

#include <optional>

namespace orvy::backend {

// One user as the database keeps it.
struct StoredUser
{
    qint64 id = 0;
    QString username; // as typed at registration, in composed form (NFC)
    QByteArray passwordHash; // argon2id string
    qint64 points = 0;
    int streak = 0;
    QDate lastSignIn; // invalid when never signed in
    QString themeColor; // "RRGGBB", empty when none chosen
    int themePaid = 0; // what the colour in force cost
    QDateTime themePaidAt; // when it was bought; invalid when it was free
};

// The accounts database: SQLite through its own named connection, every
// statement with bound parameters, every change in one transaction so a
// crash leaves an account as it was before or after, never between.
class AccountStore
{
public:
    enum class Outcome { Done, Conflict, Failed };

    explicit AccountStore(QString databasePath);
    ~AccountStore();
    AccountStore(const AccountStore &) = delete;
    AccountStore &operator=(const AccountStore &) = delete;

    bool open(QString *error);

    // Conflict: a user of the same name (by UserName::key) exists.
    Outcome insertUser(const QString &username, const QByteArray &passwordHash,
                       const QDateTime &now);
    // The user a typed name stands for, compared by UserName::key. Nothing
    // when there is no such user; *failed tells a database error apart.
    std::optional<StoredUser> userByName(const QString &username, bool *failed);
    std::optional<StoredUser> userBySession(const QByteArray &tokenDigest, const QDateTime &now,
                                            bool *failed);

    // Adds a session and drops every expired one.
    Outcome addSession(qint64 userId, const QByteArray &tokenDigest, const QDateTime &now,
                       const QDateTime &expires);
    Outcome removeSession(const QByteArray &tokenDigest);

    // The two changes below apply only if the row still holds what the caller
    // read (Conflict otherwise), so a decision is never made on stale numbers.
    Outcome recordSignIn(const StoredUser &before, const QDate &today, int newStreak, int reward);
    Outcome recordThemeChange(const StoredUser &before, qint64 newPoints, const QString &color,
                              int paid, const QDateTime &paidAt);

private:
    QSqlDatabase database() const;
    bool migrate(QString *error);
    std::optional<StoredUser> fetchOne(class QSqlQuery &query, bool *failed);

    QString m_path;
    QString m_connectionName;
};

} // namespace orvy::backend
