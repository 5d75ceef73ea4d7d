#pragma once

#include "core/one_shot_timer.h"

#include <QList>

#include <chrono>
#include <functional>

namespace orvy {

// A one-shot timer that never runs by itself: the test reads the pauses asked
// for and fires the pending one when it chooses.
class FakeOneShotTimer final : public OneShotTimer
{
public:
    struct Record
    {
        QList<std::chrono::milliseconds> pauses;
        std::function<void()> pending;
        int cancels = 0;
    };

    explicit FakeOneShotTimer(Record *record)
        : m_record(record)
    {
    }

    void start(std::chrono::milliseconds pause, std::function<void()> fire) override
    {
        m_record->pauses << pause;
        m_record->pending = std::move(fire);
    }
    void cancel() override
    {
        ++m_record->cancels;
        m_record->pending = nullptr;
    }
    bool isActive() const override { return bool(m_record->pending); }

    // Ends the pause now, as the real timer would when it runs out.
    static bool fire(Record &record)
    {
        auto fire = std::move(record.pending);
        record.pending = nullptr;
        if (!fire)
            return false;
        fire();
        return true;
    }

private:
    Record *m_record;
};

} // namespace orvy
