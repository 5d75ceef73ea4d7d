#pragma once

#include "core/one_shot_timer.h"

#include <QList>

#include <chrono>
#include <functional>

namespace orvy {

// A retry timer that never runs by itself: the test reads the pauses asked for
// and fires the pending one when it chooses.
class FakeRetryTimer final : public OneShotTimer
{
public:
    struct Record
    {
        QList<std::chrono::milliseconds> pauses;
        std::function<void()> pending;
        int cancels = 0;
    };

    explicit FakeRetryTimer(Record *record)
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

    // Runs the pending retry as the real timer would at the end of its pause.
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
