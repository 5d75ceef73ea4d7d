#include "sources/reply_waiter.h"

#include <QNetworkReply>

#include <utility>

namespace orvy::backend {

ReplyWaiter::ReplyWaiter(QNetworkReply *reply)
{
    connect(reply, &QNetworkReply::metaDataChanged, this, [this] { wake(true); });
    connect(reply, &QNetworkReply::readyRead, this, [this] { wake(true); });
    connect(reply, &QNetworkReply::finished, this, [this] { wake(true); });
    m_limit.setSingleShot(true);
    // A coarse timer may fire a little early, which would cut a limit short.
    m_limit.setTimerType(Qt::PreciseTimer);
    connect(&m_limit, &QTimer::timeout, this, [this] { wake(false); });
}

void ReplyWaiter::Wait::await_suspend(std::coroutine_handle<> waiting)
{
    m_waiter.m_waiting = waiting;
    m_waiter.m_limit.start(m_limit);
}

void ReplyWaiter::wake(bool moved)
{
    if (!m_waiting)
        return;
    m_limit.stop();
    m_moved = moved;
    // Posted to this object: dropped with it should the waiting coroutine be
    // destroyed first, so it never resumes a frame that is gone.
    QMetaObject::invokeMethod(
        this, [waiting = std::exchange(m_waiting, {})] { waiting.resume(); }, Qt::QueuedConnection);
}

} // namespace orvy::backend
