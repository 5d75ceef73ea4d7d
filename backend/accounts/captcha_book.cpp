#include "captcha_book.h"

#include "account_crypto.h"

namespace {

struct Sum
{
    QString text;
    int answer;
};

// Small sums a pupil solves at a glance: addition, subtraction without
// negative results, or a multiplication from the times tables.
Sum makeSum()
{
    auto between = [](int low, int high) {
        return low + static_cast<int>(AccountCrypto::uniformBelow(high - low + 1));
    };
    switch (AccountCrypto::uniformBelow(3)) {
    case 0: {
        const int a = between(1, 20);
        const int b = between(1, 20);
        return { QStringLiteral("%1 + %2 = ?").arg(a).arg(b), a + b };
    }
    case 1: {
        const int a = between(10, 30);
        const int b = between(1, a);
        return { QStringLiteral("%1 - %2 = ?").arg(a).arg(b), a - b };
    }
    default: {
        const int a = between(2, 9);
        const int b = between(2, 9);
        return { QStringLiteral("%1 × %2 = ?").arg(a).arg(b), a * b };
    }
    }
}

} // namespace

CaptchaBook::CaptchaBook(const AccountClock &clock, std::chrono::seconds lifetime, int capacity)
    : clock_(clock)
    , lifetime_(lifetime)
    , capacity_(capacity)
{
}

CaptchaQuestion CaptchaBook::issue()
{
    const QDateTime now = clock_.now();
    dropExpired(now);
    // Anyone on the machine may ask for captchas; the book must not grow without end.
    while (entries_.size() >= capacity_)
        dropSoonestToExpire();
    const Sum sum = makeSum();
    const QString id = AccountCrypto::newOpaqueId();
    entries_.insert(id, Entry { sum.answer, now.addSecs(lifetime_.count()) });
    return { id, sum.text };
}

CaptchaBook::Outcome CaptchaBook::spend(const QString &id, const QString &answer)
{
    const auto found = entries_.constFind(id);
    if (found == entries_.cend())
        return Outcome::Unknown;
    const Entry entry = found.value();
    entries_.erase(found);
    if (clock_.now() >= entry.expires)
        return Outcome::Unknown;
    bool ok = false;
    const int given = answer.trimmed().toInt(&ok);
    return ok && given == entry.answer ? Outcome::Matched : Outcome::Wrong;
}

void CaptchaBook::dropExpired(const QDateTime &now)
{
    entries_.removeIf(
        [&now](const QHash<QString, Entry>::iterator &it) { return now >= it.value().expires; });
}

void CaptchaBook::dropSoonestToExpire()
{
    auto soonest = entries_.begin();
    for (auto it = entries_.begin(); it != entries_.end(); ++it) {
        if (it.value().expires < soonest.value().expires)
            soonest = it;
    }
    if (soonest != entries_.end())
        entries_.erase(soonest);
}
