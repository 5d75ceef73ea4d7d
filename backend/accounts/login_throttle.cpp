/*
 * Keeps a failure count and the time of the last failure per name key. A caller asks
 * lockedForSeconds() first, then calls recordAttempt(), and recordSuccess() if the password was
 * right. Old counts are ignored through currentFailures(), even before forgetOld() removes them.
 */
#include "accounts/login_throttle.h"

#include <algorithm>

namespace orvy::backend {

LoginThrottle::LoginThrottle(const AccountClock &clock, Policy policy)
    : m_clock(clock)
    , m_policy(policy)
{
}

qint64 LoginThrottle::lockedForSeconds(const QString &nameKey) const
{
    const QDateTime now = m_clock.now();
    if (currentFailures(nameKey, now) < m_policy.lockAfterFailures)
        return 0;
    const QDateTime until
        = m_records.value(nameKey).lastFailure.addSecs(m_policy.lockWindow.count());
    const qint64 leftMs = now.msecsTo(until);
    // Rounded up, so a lock with 500 ms left reports 1 and not 0, which would mean unlocked.
    return leftMs > 0 ? (leftMs + 999) / 1000 : 0;
}

std::chrono::milliseconds LoginThrottle::recordAttempt(const QString &nameKey)
{
    const QDateTime now = m_clock.now();
    // Names that nobody tries any more need not be remembered.
    if (m_records.size() > 1000)
        forgetOld(now);
    Record &record = m_records[nameKey];
    // A record just created has an invalid lastFailure, for which secsTo() gives 0, so its count
    // goes from 0 to 1.
    record.failures = currentFailures(nameKey, now) + 1;
    record.lastFailure = now;
    return delayForFailure(record.failures, m_policy);
}

void LoginThrottle::recordSuccess(const QString &nameKey)
{
    m_records.remove(nameKey);
}

std::chrono::milliseconds LoginThrottle::delayForFailure(int failures, const Policy &policy)
{
    if (failures <= policy.freeFailures)
        return std::chrono::milliseconds(0);
    // With the default policy, failure 3 waits 250 ms, failure 5 1000 ms and failure 7 the full
    // 4000 ms. The limit of 20 keeps the shift small.
    const int doublings = std::min(failures - policy.freeFailures - 1, 20);
    const std::chrono::milliseconds grown(policy.firstDelay.count() << doublings);
    return std::min(grown, policy.maxDelay);
}

int LoginThrottle::currentFailures(const QString &nameKey, const QDateTime &now) const
{
    const auto found = m_records.constFind(nameKey);
    if (found == m_records.cend())
        return 0;
    if (found->lastFailure.secsTo(now) >= m_policy.forgetAfter.count())
        return 0;
    return found->failures;
}

void LoginThrottle::forgetOld(const QDateTime &now)
{
    const qint64 forgetAfter = m_policy.forgetAfter.count();
    m_records.removeIf([&now, forgetAfter](const QHash<QString, Record>::iterator &it) {
        return it.value().lastFailure.secsTo(now) >= forgetAfter;
    });
}

} // namespace orvy::backend
