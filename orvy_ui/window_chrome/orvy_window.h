#pragma once

#include <QString>

#include <qcoro/qcorotask.h>

namespace orvy {

class OrvyMethodChannel;

// The window operations the interface asks of the host, one call each on
// channel "orvy/window". None ever fails: the host may be missing, answer
// not-implemented or fail, and the interface carries on.
class OrvyWindow
{
public:
    // The channel the host handed over at start; null means no host answers.
    static void setChannel(OrvyMethodChannel *channel);
    static OrvyMethodChannel *channel();

    static QCoro::Task<> beginDrag();
    static QCoro::Task<> minimize();
    static QCoro::Task<> toggleMaximize();
    static QCoro::Task<> close();
    // Asks the host to make its windows again at a new display size (percent);
    // true when it did, false when no host can.
    static QCoro::Task<bool> setDisplaySize(int percent);

private:
    static QCoro::Task<> invoke(QString method);
};

} // namespace orvy
