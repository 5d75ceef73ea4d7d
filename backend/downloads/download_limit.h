#pragma once

#include <QElapsedTimer>
#include <QtGlobal>

#include <qcoro/qcorotask.h>

#include <functional>

namespace orvy::backend {

// The bandwidth every running download shares: one token bucket that all their
// transfers draw from, so a cap holds for the whole backend however many files
// are in flight. The cap is read afresh at each step (from the settings), so a
// change takes effect within a fraction of a second; 0 means no cap.
//
// A transfer asks for its turn before it takes the next piece, takes at most
// pieceSize() bytes, and then charges what it took. Charging after the fact lets
// the bucket run into debt by one piece; the next turn waits that debt off, so
// over any stretch longer than a piece the rate is the cap.
class DownloadLimit
{
public:
    // bytesPerSecond gives the cap in force, 0 for none.
    explicit DownloadLimit(std::function<qint64()> bytesPerSecond);

    qint64 bytesPerSecond() const { return m_bytesPerSecond(); }
    bool active() const { return bytesPerSecond() > 0; }
    // The most one step should take: `wanted` without a cap, else about a tenth
    // of a second's worth, so that turns come often and the rate stays even.
    qint64 pieceSize(qint64 wanted) const;
    // Waits until the bucket is out of debt; at once when there is no cap. True
    // when it had to wait, that is, the cap held the caller back.
    QCoro::Task<bool> awaitTurn();
    void charge(qint64 bytes);

private:
    // Adds what the cap allows for the time since the last refill.
    void refill(qint64 rate);

    std::function<qint64()> m_bytesPerSecond;
    QElapsedTimer m_clock;
    qint64 m_rate = 0; // the cap the bucket was last filled at
    double m_tokens = 0; // bytes that may pass now; negative while in debt
};

} // namespace orvy::backend
