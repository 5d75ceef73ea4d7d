#pragma once

#include <QDate>

namespace orvy::backend {

// The daily sign-in rules. A streak counts consecutive calendar days with a
// sign-in and starts again at 1 after a missed day. The streak runs through a
// 30-day cycle that starts again after day 30; the reward follows the day of
// the cycle: 10 points on day 1, one more on each further day, 39 on day 30.
namespace SignInSchedule {

inline constexpr int cycleDays = 30;
inline constexpr int firstReward = 10;

// Day 1..30 of the cycle for the n-th day of a streak (n >= 1).
int cycleDayOfStreak(int streak);
int rewardForCycleDay(int cycleDay);

// What the user sees on a given day, from the stored streak and the date of
// the last sign-in (invalid when there was none).
struct Standing
{
    int consecutiveDays; // the streak still alive today, 0 when broken
    int cycleDay; // the cycle day of today's sign-in, done or still to do
    bool signedToday;
    int nextReward; // the reward of the next sign-in
};

Standing standing(int storedStreak, const QDate &lastSignIn, const QDate &today);

// A sign-in dated after today (the computer's clock was turned back) counts
// as today's: the clock must not hand out a second reward for a day.
bool alreadySignedOn(const QDate &lastSignIn, const QDate &today);

// The streak after signing in today; only meaningful when not already signed.
int streakAfterSignIn(int storedStreak, const QDate &lastSignIn, const QDate &today);

} // namespace SignInSchedule

} // namespace orvy::backend
