#include "login_throttle.h"

#include <algorithm>

LoginThrottle::LoginThrottle(const AccountClock &clock, Policy policy)
    : clock_(clock)
    , policy_(policy)
{
}

qint64 LoginThrottle::lockedForSeconds(const QString &nameKey) const
{
    const QDateTime now = clock_.now();
    if (currentFailures(nameKey, now) < policy_.lockAfterFailures)
        return 0;
    const QDateTime until = records_.value(nameKey).lastFailure.addSecs(policy_.lockWindow.count());
    const qint64 leftMs = now.msecsTo(until);
    return leftMs > 0 ? (leftMs + 999) / 1000 : 0;
}

std::chrono::milliseconds LoginThrottle::recordAttempt(const QString &nameKey)
{
    const QDateTime now = clock_.now();
    // Names that nobody tries any more need not be remembered.
    if (records_.size() > 1000)
        forgetOld(now);
    Record &record = records_[nameKey];
    record.failures = currentFailures(nameKey, now) + 1;
    record.lastFailure = now;
    return delayForFailure(record.failures, policy_);
}

void LoginThrottle::recordSuccess(const QString &nameKey)
{
    records_.remove(nameKey);
}

std::chrono::milliseconds LoginThrottle::delayForFailure(int failures, const Policy &policy)
{
    if (failures <= policy.freeFailures)
        return std::chrono::milliseconds(0);
    const int doublings = std::min(failures - policy.freeFailures - 1, 20);
    const std::chrono::milliseconds grown(policy.firstDelay.count() << doublings);
    return std::min(grown, policy.maxDelay);
}

int LoginThrottle::currentFailures(const QString &nameKey, const QDateTime &now) const
{
    const auto found = records_.constFind(nameKey);
    if (found == records_.cend())
        return 0;
    if (found->lastFailure.secsTo(now) >= policy_.forgetAfter.count())
        return 0;
    return found->failures;
}

void LoginThrottle::forgetOld(const QDateTime &now)
{
    const qint64 forgetAfter = policy_.forgetAfter.count();
    records_.removeIf([&now, forgetAfter](const QHash<QString, Record>::iterator &it) {
        return it.value().lastFailure.secsTo(now) >= forgetAfter;
    });
}
