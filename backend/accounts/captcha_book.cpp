/*
 * Hands out small sums and checks one answer to each. issue() makes room, stores the expected
 * answer with its expiry under a new id and returns only the id and the text. spend() takes the
 * entry out again before judging the answer.
 */
#include "accounts/captcha_book.h"

#include "accounts/account_crypto.h"

namespace orvy::backend {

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
    // Both ends are included: between(10, 30) draws from 21 values, 0 to 20, and adds 10.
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
        // b is at most a, so the result runs from 0 to 29.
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

// The clock is kept by reference and must outlive the book.
CaptchaBook::CaptchaBook(const AccountClock &clock, std::chrono::seconds lifetime, int capacity)
    : m_clock(clock)
    , m_lifetime(lifetime)
    , m_capacity(capacity)
{
}

CaptchaQuestion CaptchaBook::issue()
{
    const QDateTime now = m_clock.now();
    // Expired entries go first, so a captcha still valid is dropped only when valid ones alone
    // fill the book.
    dropExpired(now);
    // Anyone on the machine may ask for captchas; the book must not grow without end.
    while (m_entries.size() >= m_capacity)
        dropSoonestToExpire();
    const Sum sum = makeSum();
    const QString id = AccountCrypto::newOpaqueId();
    m_entries.insert(id, Entry { sum.answer, now.addSecs(m_lifetime.count()) });
    return { id, sum.text };
}

CaptchaBook::Outcome CaptchaBook::spend(const QString &id, const QString &answer)
{
    const auto found = m_entries.constFind(id);
    if (found == m_entries.cend())
        return Outcome::Unknown;
    // Copied because erase() invalidates the iterator, while the expiry and the answer are still
    // needed.
    const Entry entry = found.value();
    m_entries.erase(found);
    if (m_clock.now() >= entry.expires)
        return Outcome::Unknown;
    bool ok = false;
    // ok keeps blank or non-numeric text, which converts to 0, from matching a sum like "12 - 12 =
    // ?".
    const int given = answer.trimmed().toInt(&ok);
    return ok && given == entry.answer ? Outcome::Matched : Outcome::Wrong;
}

void CaptchaBook::dropExpired(const QDateTime &now)
{
    m_entries.removeIf(
        [&now](const QHash<QString, Entry>::iterator &it) { return now >= it.value().expires; });
}

void CaptchaBook::dropSoonestToExpire()
{
    auto soonest = m_entries.begin();
    for (auto it = m_entries.begin(); it != m_entries.end(); ++it) {
        if (it.value().expires < soonest.value().expires)
            soonest = it;
    }
    if (soonest != m_entries.end())
        m_entries.erase(soonest);
}

} // namespace orvy::backend
