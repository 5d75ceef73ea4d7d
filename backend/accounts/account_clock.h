#pragma once

#include <QDateTime>
#include <QString>

#include <memory>

namespace orvy::backend {

// Where the account rules read the time. Sign-in days, captcha and session
// expiry and the theme refund window all depend on it, so tests replace it.
class AccountClock
{
public:
    virtual ~AccountClock() = default;
    // The current moment in local time; calendar days are its date().
    virtual QDateTime now() const = 0;
};

class SystemAccountClock final : public AccountClock
{
public:
    QDateTime now() const override;
};

// The wall clock moved by a whole number of seconds read from a file at every
// reading, so a test can step the running program over midnight. A missing or
// unreadable file means no offset.
class OffsetFileAccountClock final : public AccountClock
{
public:
    explicit OffsetFileAccountClock(QString offsetFile);
    QDateTime now() const override;

private:
    QString m_offsetFile;
};

// The environment variable that names an offset file. Only an explicit,
// non-empty value switches the clock; otherwise the system clock is used.
inline constexpr char accountClockOffsetVariable[] = "ORVY_BACKEND_CLOCK_OFFSET_FILE";

std::unique_ptr<AccountClock> makeAccountClockFromEnvironment();

} // namespace orvy::backend
