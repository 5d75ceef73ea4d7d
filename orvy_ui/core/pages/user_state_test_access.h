#pragma once

#include "core/pages/user_state.h"

namespace orvy {

// The account page state's sources of chance and time, for tests only: a
// seeded random source makes the rolls and picks predictable, a timer the
// test fires itself makes the roll's wait instant. The program never
// includes this header.
class UserStateTestAccess
{
public:
    static void seedRandom(UserState &state, quint32 seed) { state.m_random.seed(seed); }
    static void setRollTimer(UserState &state, std::unique_ptr<OrvyRetryTimer> timer)
    {
        state.m_rollTimer = std::move(timer);
    }
};

} // namespace orvy
