#pragma once

#include "accounts/account_clock.h"

#include <QDateTime>
#include <QHash>
#include <QString>

#include <chrono>

namespace orvy::backend {

struct CaptchaQuestion
{
    QString id;
    QString question; // e.g. "7 + 5 = ?"
};

// The captchas handed out and not yet used. They live in memory only: each is
// good for one attempt within a few minutes, so nothing is worth keeping over
// a restart.
class CaptchaBook
{
public:
    enum class Outcome { Matched, Wrong, Unknown };

    explicit CaptchaBook(const AccountClock &clock,
                         std::chrono::seconds lifetime = std::chrono::minutes(5),
                         int capacity = 2000);

    CaptchaQuestion issue();
    // Uses up the captcha whatever the answer, so a wrong guess cannot be
    // followed by another against the same question. Unknown covers ids that
    // never existed, were used already or have expired.
    Outcome spend(const QString &id, const QString &answer);

    int outstanding() const { return m_entries.size(); }

private:
    struct Entry
    {
        int answer;
        QDateTime expires;
    };

    void dropExpired(const QDateTime &now);
    void dropSoonestToExpire();

    const AccountClock &m_clock;
    std::chrono::seconds m_lifetime;
    int m_capacity;
    QHash<QString, Entry> m_entries;
};

} // namespace orvy::backend
