#pragma once

#include <QString>

#include <chrono>
#include <functional>
#include <optional>

namespace orvy {

// The teacher's unlock as this launcher holds it: the token the backend gave
// for the PIN, until it runs out. It runs out after at most kLongest (a
// teacher who walks away leaves the room locked again soon), or sooner when
// the backend said its token lasts less; it is gone with the process, so
// closing the window locks the room too. The clock can be replaced, so tests
// see the expiry without waiting for it.
class TeacherUnlock
{
public:
    using Clock = std::function<std::chrono::steady_clock::time_point()>;
    static constexpr std::chrono::seconds kLongest { 10 * 60 };

    explicit TeacherUnlock(Clock clock = {});

    // Keeps `token`, which the backend says lasts `backendLifetime`.
    void accept(const QString &token, std::chrono::seconds backendLifetime);
    void forget();

    // The token while it lasts, else nothing.
    std::optional<QString> token() const;
    bool isUnlocked() const { return token().has_value(); }
    // How long the unlock still lasts (zero once it has run out).
    std::chrono::seconds remaining() const;

private:
    std::chrono::steady_clock::time_point now() const;

    Clock m_clock;
    std::optional<QString> m_token;
    std::chrono::steady_clock::time_point m_expiry;
};

} // namespace orvy
