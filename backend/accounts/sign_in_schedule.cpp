/*
 * Works out streaks, cycle days and rewards purely from its arguments; standing() combines the
 * other functions into what is shown for a day.
 */
#include "accounts/sign_in_schedule.h"

#include <algorithm>

namespace orvy::backend {

namespace SignInSchedule {

int cycleDayOfStreak(int streak)
{
    // Day 30 gives 29 % 30 + 1 = 30, and day 31 gives 1.
    return (std::max(streak, 1) - 1) % cycleDays + 1;
}

int rewardForCycleDay(int cycleDay)
{
    return firstReward + (std::clamp(cycleDay, 1, cycleDays) - 1);
}

bool alreadySignedOn(const QDate &lastSignIn, const QDate &today)
{
    return lastSignIn.isValid() && lastSignIn >= today;
}

int streakAfterSignIn(int storedStreak, const QDate &lastSignIn, const QDate &today)
{
    const bool continues = lastSignIn.isValid() && lastSignIn.addDays(1) == today;
    return continues ? std::max(storedStreak, 0) + 1 : 1;
}

Standing standing(int storedStreak, const QDate &lastSignIn, const QDate &today)
{
    if (alreadySignedOn(lastSignIn, today)) {
        const int streak = std::max(storedStreak, 1);
        // The next reward is tomorrow's: after signing in on day 30 it is 10.
        return { streak, cycleDayOfStreak(streak), true,
                 rewardForCycleDay(cycleDayOfStreak(streak + 1)) };
    }
    const int next = streakAfterSignIn(storedStreak, lastSignIn, today);
    const int nextCycleDay = cycleDayOfStreak(next);
    // Today is not counted yet, so a broken streak gives 1 - 1 = 0.
    return { next - 1, nextCycleDay, false, rewardForCycleDay(nextCycleDay) };
}

} // namespace SignInSchedule

} // namespace orvy::backend
