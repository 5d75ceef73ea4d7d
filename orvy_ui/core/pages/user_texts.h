#pragma once

#include <QString>

namespace orvy {

// The account page's composed texts, looked up in the language in force.
namespace UserTexts {

// The refund time left: "<s> s" below a minute, else "<whole minutes> min".
QString formatRefund(int seconds);
// After a sign-in: "Signed in +<reward> Points".
QString signinDone(int reward);
// After a colour change; with a refund above 0 it goes on after a full-width
// comma in both languages: "Theme color updated，refunded +40".
QString themeChanged(int refunded);

} // namespace UserTexts

// How far the sign-in cycle bar is filled: day / length, kept within 0..1.
// A cycle length of 0 or less (never sent by our backend) shows an empty bar.
double cycleFraction(int cycleDay, int cycleDays);

} // namespace orvy
