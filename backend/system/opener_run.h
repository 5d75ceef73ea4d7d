#pragma once

#include <QString>
#include <QStringList>

#include <chrono>

#include <qcoro/qcorotask.h>

namespace orvy::backend {

// What became of one run of the desktop's opener (xdg-open and the like).
struct OpenOutcome
{
    enum class Kind {
        Opened, // it ended well, or was still busy when we stopped waiting
        NotStarted, // the program could not be run at all
        Failed, // it ended with an error status or crashed
    };

    Kind kind = Kind::Opened;
    QString program;
    int exitCode = 0; // for Failed: the status it ended with (-1: it crashed)
    QString output; // for Failed: the end of what it printed on stderr; for NotStarted: why

    bool opened() const { return kind == Kind::Opened; }
    // Why nothing opened, in the language given ("zh-CN" or "en").
    QString reason(const QString &language) const;
};

// Runs `program` with `arguments` and waits at most `patience` for its verdict,
// without blocking the event loop. An opener hands the target to the desktop
// and ends at once, so its exit status tells whether anything opened; one that
// is still running by then is taken to have opened it (some stay until the
// window they show is closed) and is left to end on its own.
QCoro::Task<OpenOutcome> runOpener(QString program, QStringList arguments,
                                   std::chrono::milliseconds patience);

} // namespace orvy::backend
