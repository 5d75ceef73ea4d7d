#pragma once

#include <QObject>
#include <QTimer>

#include <chrono>
#include <coroutine>

class QNetworkReply;

namespace orvy::backend {

// Lets a coroutine wait for the next thing a network reply does (its headers
// arrive, body bytes arrive, it ends) or for a time limit, whichever comes first:
//
//     ReplyWaiter waiter(reply);
//     const bool moved = co_await waiter.next(limit);
//
// The coroutine is resumed from the event loop, never from inside one of the
// reply's signals, so it may abort or drop the reply at once. Several signals in
// a row wake it once; what they announced is for the caller to look at.
class ReplyWaiter : public QObject
{
    Q_OBJECT
public:
    explicit ReplyWaiter(QNetworkReply *reply);

    class Wait
    {
    public:
        Wait(ReplyWaiter &waiter, std::chrono::milliseconds limit)
            : m_waiter(waiter)
            , m_limit(limit)
        {
        }
        bool await_ready() const noexcept { return false; }
        void await_suspend(std::coroutine_handle<> waiting);
        // True when the reply moved, false when the time ran out.
        bool await_resume() const noexcept { return m_waiter.m_moved; }

    private:
        ReplyWaiter &m_waiter;
        std::chrono::milliseconds m_limit;
    };

    // One wait at a time.
    Wait next(std::chrono::milliseconds limit) { return Wait(*this, limit); }

private:
    void wake(bool moved);

    QTimer m_limit;
    std::coroutine_handle<> m_waiting;
    bool m_moved = false;
};

} // namespace orvy::backend
