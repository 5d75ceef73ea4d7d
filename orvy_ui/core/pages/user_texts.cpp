/*
 * Joins translated words and numbers into the account page's texts and computes how full the
 * sign-in cycle bar is.
 */
#include "core/pages/user_texts.h"

#include "core/i18n.h"

#include <QtGlobal>

namespace orvy {

namespace UserTexts {

QString formatRefund(int seconds)
{
    if (seconds < 60)
        return QString::number(seconds) + QLatin1Char(' ') + T(QStringLiteral("user.seconds"));
    // Whole minutes, rounded down: 119 seconds shows 1, while 59 takes the branch above.
    return QString::number(seconds / 60) + QLatin1Char(' ') + T(QStringLiteral("user.minutes"));
}

QString signinDone(int reward)
{
    return T(QStringLiteral("user.signinSuccess")) + QStringLiteral(" +") + QString::number(reward)
        + QLatin1Char(' ') + T(QStringLiteral("user.points"));
}

QString themeChanged(int refunded)
{
    const QString updated = T(QStringLiteral("user.themeUpdated"));
    // Zero or a negative refund leaves the refund part out.
    if (refunded <= 0)
        return updated;
    return updated + QStringLiteral("，") + T(QStringLiteral("user.refunded"))
        + QStringLiteral(" +") + QString::number(refunded);
}

} // namespace UserTexts

double cycleFraction(int cycleDay, int cycleDays)
{
    if (cycleDays <= 0)
        return 0.0;
    // Day 3 of 7 gives about 0.43; day 9 of 7 is held at 1.
    return qBound(0.0, double(cycleDay) / double(cycleDays), 1.0);
}

} // namespace orvy
