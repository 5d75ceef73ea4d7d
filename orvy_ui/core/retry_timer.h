#pragma once

#include <QObject>
#include <QTimer>

#include <chrono>
#include <functional>

namespace orvy {

// The one-shot timer behind the shell's automatic start-up retries. Behind an
// interface so that tests can fire the retries themselves instead of waiting
// half a minute of real time.
class OrvyRetryTimer
{
public:
    virtual ~OrvyRetryTimer() = default;
    // Starts the pause; `fire` runs once when it ends. A pending one is replaced.
    virtual void start(std::chrono::milliseconds pause, std::function<void()> fire) = 0;
    virtual void cancel() = 0;
    virtual bool isActive() const = 0;
};

// The real timer, on the user-interface thread's event loop.
class OrvyQtRetryTimer final : public OrvyRetryTimer
{
public:
    OrvyQtRetryTimer();
    void start(std::chrono::milliseconds pause, std::function<void()> fire) override;
    void cancel() override;
    bool isActive() const override { return m_timer.isActive(); }

private:
    QTimer m_timer;
    std::function<void()> m_fire;
};

} // namespace orvy
