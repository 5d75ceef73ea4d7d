/*
 * Gives the code under test a time that stands still until the test sets it or moves it on.
 */
#pragma once

#include "accounts/account_clock.h"

namespace orvy::backend {

// A clock the test moves by hand.
class FakeAccountClock final : public AccountClock
{
public:
    explicit FakeAccountClock(QDateTime start)
        : m_now(std::move(start))
    {
    }
    QDateTime now() const override { return m_now; }
    void set(QDateTime moment) { m_now = std::move(moment); }
    // A negative count moves the clock back.
    void advanceSeconds(qint64 seconds) { m_now = m_now.addSecs(seconds); }
    void advanceDays(int days) { m_now = m_now.addDays(days); }

private:
    QDateTime m_now;
};

} // namespace orvy::backend
