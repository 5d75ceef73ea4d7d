/*
 * Wraps a single-shot QTimer around one stored function, which start() replaces and cancel()
 * drops.
 */
#include "core/one_shot_timer.h"

namespace orvy {

QtOneShotTimer::QtOneShotTimer()
{
    m_timer.setSingleShot(true);
    QObject::connect(&m_timer, &QTimer::timeout, [this] {
        // Emptied before the call, so a function that calls start() again keeps its new successor.
        auto fire = std::move(m_fire);
        m_fire = nullptr;
        if (fire)
            fire();
    });
}

void QtOneShotTimer::start(std::chrono::milliseconds pause, std::function<void()> fire)
{
    m_timer.stop();
    m_fire = std::move(fire);
    m_timer.start(pause);
}

void QtOneShotTimer::cancel()
{
    m_timer.stop();
    m_fire = nullptr;
}

} // namespace orvy
