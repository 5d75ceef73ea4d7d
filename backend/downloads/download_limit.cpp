#include "downloads/download_limit.h"

#include <qcoro/qcorotimer.h>

#include <chrono>
#include <cmath>

namespace orvy::backend {

using namespace std::chrono_literals;

namespace {

// A wait is cut into slices no longer than this, so a changed cap (or none)
// is noticed soon even in the middle of a long debt.
constexpr auto kLongestSlice = 100ms;
// The smallest step under a cap: below it, the steps would cost more than
// the bytes they move.
constexpr qint64 kSmallestPiece = 16 * 1024;

// A tenth of a second's worth of bytes at the rate.
qint64 tenthOfSecond(qint64 rate)
{
    return qMax(kSmallestPiece, rate / 10);
}

} // namespace

DownloadLimit::DownloadLimit(std::function<qint64()> bytesPerSecond)
    : m_bytesPerSecond(bytesPerSecond ? std::move(bytesPerSecond) : [] { return qint64(0); })
{
    m_clock.start();
}

qint64 DownloadLimit::pieceSize(qint64 wanted) const
{
    const qint64 rate = bytesPerSecond();
    return rate > 0 ? qMin(wanted, tenthOfSecond(rate)) : wanted;
}

void DownloadLimit::refill(qint64 rate)
{
    const qint64 elapsedNs = m_clock.nsecsElapsed();
    m_clock.restart();
    if (rate != m_rate) {
        // A new cap starts from an empty bucket: neither the old debt nor
        // the old savings carry over.
        m_rate = rate;
        m_tokens = 0;
        return;
    }
    // What a waiting transfer did not take in time is not kept beyond one
    // piece, so a pause never turns into a burst above the cap.
    m_tokens = qMin(m_tokens + double(rate) * double(elapsedNs) / 1e9, double(tenthOfSecond(rate)));
}

QCoro::Task<bool> DownloadLimit::awaitTurn()
{
    bool waited = false;
    while (true) {
        const qint64 rate = bytesPerSecond();
        if (rate <= 0) {
            m_rate = 0;
            co_return waited;
        }
        refill(rate);
        if (m_tokens >= 0)
            co_return waited;
        waited = true;
        const auto debt
            = std::chrono::microseconds(qint64(std::ceil(-m_tokens * 1e6 / double(rate))));
        co_await QCoro::sleepFor(qMin<std::chrono::microseconds>(debt, kLongestSlice));
    }
}

void DownloadLimit::charge(qint64 bytes)
{
    if (m_rate > 0)
        m_tokens -= double(bytes);
}

} // namespace orvy::backend
