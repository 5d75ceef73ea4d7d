#pragma once

#include <QObject>
#include <QTimer>

#include <chrono>
#include <functional>

namespace orvy {

// A pause that runs one function when it ends: the shell's start-up retries,
// the pages' refresh pauses and the fortune roll. Behind an interface so that
// tests can fire it themselves instead of waiting in real time.
class OneShotTimer
{
public:
    virtual ~OneShotTimer() = default;
    // Starts the pause; `fire` runs once when it ends. A pending one is replaced.
    virtual void start(std::chrono::milliseconds pause, std::function<void()> fire) = 0;
    virtual void cancel() = 0;
    virtual bool isActive() const = 0;
};

// The real timer, on the user-interface thread's event loop.
class QtOneShotTimer final : public OneShotTimer
{
public:
    QtOneShotTimer();
    void start(std::chrono::milliseconds pause, std::function<void()> fire) override;
    void cancel() override;
    bool isActive() const override { return m_timer.isActive(); }

private:
    QTimer m_timer;
    std::function<void()> m_fire;
};

} // namespace orvy
