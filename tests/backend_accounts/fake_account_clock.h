#pragma once

#include "account_clock.h"

// A clock the test moves by hand.
class FakeAccountClock final : public AccountClock
{
public:
    explicit FakeAccountClock(QDateTime start)
        : now_(std::move(start))
    {
    }
    QDateTime now() const override { return now_; }
    void set(QDateTime moment) { now_ = std::move(moment); }
    void advanceSeconds(qint64 seconds) { now_ = now_.addSecs(seconds); }
    void advanceDays(int days) { now_ = now_.addDays(days); }

private:
    QDateTime now_;
};
