/*
 * Keeps one token with a deadline on the steady clock. accept() sets both, and expiry is worked
 * out at each read instead of by a timer: isUnlocked() and remaining() both go through token(),
 * which compares the deadline with now().
 */
#include "core/api/teacher_unlock.h"

#include <algorithm>

namespace orvy {

TeacherUnlock::TeacherUnlock(Clock clock)
    : m_clock(std::move(clock))
{
}

std::chrono::steady_clock::time_point TeacherUnlock::now() const
{
    return m_clock ? m_clock() : std::chrono::steady_clock::now();
}

void TeacherUnlock::accept(const QString &token, std::chrono::seconds backendLifetime)
{
    if (token.isEmpty() || backendLifetime.count() <= 0) {
        forget();
        return;
    }
    m_token = token;
    // A lifetime of 3600 s is cut to 600 s; one of 120 s stays.
    m_expiry = now() + std::min(backendLifetime, kLongest);
}

void TeacherUnlock::forget()
{
    m_token.reset();
}

std::optional<QString> TeacherUnlock::token() const
{
    if (!m_token || now() >= m_expiry)
        return std::nullopt;
    return m_token;
}

std::chrono::seconds TeacherUnlock::remaining() const
{
    if (!token())
        return std::chrono::seconds(0);
    // Rounded up, so 400 ms left reads as 1 s, not zero.
    return std::chrono::ceil<std::chrono::seconds>(m_expiry - now());
}

} // namespace orvy
