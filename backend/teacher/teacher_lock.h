#pragma once

#include "accounts/account_clock.h"
#include "accounts/account_crypto.h"
#include "accounts/login_throttle.h"
#include "accounts/password_hasher.h"
#include "http/api_types.h"
#include "teacher/teacher_pin_file.h"

#include <QDateTime>
#include <QHash>

#include <chrono>
#include <optional>

namespace orvy::backend {

// The teacher PIN that keeps students from changing how the room is set up.
// The PIN is kept only as an argon2id string and never leaves this class; the
// right PIN buys a short-lived unlock token, which the launcher sends with
// each request that changes the set-up. Wrong PINs are throttled like logins,
// both when unlocking and when the PIN is changed, so neither way allows
// faster guessing.
class TeacherLock
{
public:
    struct Options
    {
        std::chrono::seconds unlockLifetime { std::chrono::minutes(10) };
        LoginThrottle::Policy throttle = {};
        AccountCrypto::HashCost hashCost = AccountCrypto::HashCost::interactive();

        // The defaults, with the unlock lifetime taken from
        // ORVY_BACKEND_TEACHER_UNLOCK_SECONDS when that is set to a sensible value.
        static Options fromEnvironment();
    };

    // The header that carries an unlock token (lower case, as ApiRequest keeps them).
    static constexpr char kTokenHeader[] = "x-orvy-teacher-token";

    // The clock must outlive the lock.
    TeacherLock(TeacherPinFile pinFile, const AccountClock &clock, Options options);

    bool pinSet() const { return m_pinHash.has_value(); }
    // No PIN is set, or the request carries a token that has not expired.
    bool isUnlocked(const ApiRequest &request) const;
    // What the router asks before a locked route: nothing when the request may
    // pass, else a 423 reply that says why.
    std::optional<ApiReply> refusal(const ApiRequest &request) const;

    ApiReply status(const ApiRequest &request) const;
    // Sets the first PIN, or changes it when currentPin is right.
    QCoro::Task<ApiReply> setPin(QString pin, std::optional<QString> currentPin, QString language);
    // Only reachable unlocked (the route is locked itself).
    ApiReply removePin(const QString &language);
    QCoro::Task<ApiReply> unlock(QString pin, QString language);

    static bool isWellFormedPin(const QString &pin);

private:
    // Checks a PIN against the stored hash, throttled; nothing when it is
    // right, else the refusal (403 wrong, 429 too many tries, 409 when the PIN
    // changed while it was being checked).
    QCoro::Task<std::optional<ApiReply>> checkPin(QString pin, QString language);
    std::optional<QByteArray> tokenDigestOf(const ApiRequest &request) const;
    bool storeHash(const std::optional<QByteArray> &hash, QString *error);
    void forgetExpiredUnlocks();

    TeacherPinFile m_pinFile;
    const AccountClock &m_clock;
    Options m_options;
    LoginThrottle m_throttle;
    PasswordHasher m_hasher;
    std::optional<QByteArray> m_pinHash;
    // Counts PIN changes, so a check that waited for its hash can tell that
    // the PIN it checked against is gone.
    quint64 m_pinGeneration = 0;
    // Unlock tokens by their digest, with the moment each expires.
    QHash<QByteArray, QDateTime> m_unlocks;
};

} // namespace orvy::backend
