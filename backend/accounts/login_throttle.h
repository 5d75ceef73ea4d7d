#pragma once

#include "accounts/account_clock.h"

#include <QDateTime>
#include <QHash>
#include <QString>

#include <chrono>

namespace orvy::backend {

// How hard LoginThrottle holds back: see there.
struct LoginThrottlePolicy
{
    int freeFailures = 2;
    std::chrono::milliseconds firstDelay { 250 };
    std::chrono::milliseconds maxDelay { 4000 };
    int lockAfterFailures = 5;
    std::chrono::seconds lockWindow { std::chrono::minutes(5) };
    std::chrono::seconds forgetAfter { std::chrono::minutes(15) };
};

// Slows down guessing of one account's password. Failures are counted per
// user name (whether or not such a user exists, so the answers tell nothing
// about which names are taken): after a few free tries each further failure
// is answered later and later, and past a limit the name is locked for a
// while. A successful login clears the count.
class LoginThrottle
{
public:
    using Policy = LoginThrottlePolicy;

    explicit LoginThrottle(const AccountClock &clock, Policy policy = LoginThrottlePolicy());

    // Seconds until the name may try again; 0 when it may try now.
    qint64 lockedForSeconds(const QString &nameKey) const;
    // Counts an attempt as a failure before its password is checked, and
    // answers how long to hold back the reply should it fail. Counting first
    // means parallel attempts meet the lock at once: however many arrive
    // together, no more passwords are checked than the lock allows.
    std::chrono::milliseconds recordAttempt(const QString &nameKey);
    // The attempt was right after all: the count starts over.
    void recordSuccess(const QString &nameKey);

    // The hold-back for the n-th failure in a row.
    static std::chrono::milliseconds delayForFailure(int failures, const Policy &policy);

private:
    struct Record
    {
        int failures = 0;
        QDateTime lastFailure;
    };

    int currentFailures(const QString &nameKey, const QDateTime &now) const;
    void forgetOld(const QDateTime &now);

    const AccountClock &m_clock;
    Policy m_policy;
    QHash<QString, Record> m_records;
};

} // namespace orvy::backend
