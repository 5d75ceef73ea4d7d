/*
 * Gives the account rules their local time, plain or shifted by an offset file; the factory picks
 * the kind once, when it is called.
 */
#include "accounts/account_clock.h"

#include <QFile>
#include <QtGlobal>

namespace orvy::backend {

QDateTime SystemAccountClock::now() const
{
    return QDateTime::currentDateTime();
}

OffsetFileAccountClock::OffsetFileAccountClock(QString offsetFile)
    : m_offsetFile(std::move(offsetFile))
{
}

QDateTime OffsetFileAccountClock::now() const
{
    qint64 offsetSeconds = 0;
    QFile file(m_offsetFile);
    if (file.open(QIODevice::ReadOnly)) {
        bool ok = false;
        // trimmed() drops a trailing newline. "86400" moves the clock one day ahead, and text that
        // is no whole number leaves the offset at 0.
        const qint64 parsed = file.readAll().trimmed().toLongLong(&ok);
        if (ok)
            offsetSeconds = parsed;
    }
    return QDateTime::currentDateTime().addSecs(offsetSeconds);
}

std::unique_ptr<AccountClock> makeAccountClockFromEnvironment()
{
    const QString offsetFile = qEnvironmentVariable(accountClockOffsetVariable);
    if (offsetFile.isEmpty())
        return std::make_unique<SystemAccountClock>();
    return std::make_unique<OffsetFileAccountClock>(offsetFile);
}

} // namespace orvy::backend
