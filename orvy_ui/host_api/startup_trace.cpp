#include "host_api/startup_trace.h"

#include <QCoreApplication>
#include <QEvent>
#include <QList>
#include <QPointer>
#include <QSet>

#include <chrono>
#include <cstdio>

namespace orvy {

namespace {

struct PendingAction
{
    QByteArray milestone;
    QPointer<QObject> context;
    std::function<void()> action;
};

struct TraceState
{
    QSet<QByteArray> marked;
    QList<PendingAction> pending;
};

TraceState &state()
{
    static TraceState s;
    return s;
}

// Removes itself after the first paint of the object it watches or of
// anything inside it. A page whose children cover it completely never gets a
// paint event of its own (Qt leaves out what opaque children hide), so the
// paint events of the whole application are looked at, not only the page's.
class FirstPaintWatcher : public QObject
{
public:
    FirstPaintWatcher(QObject *target, const char *milestone)
        : QObject(target)
        , m_milestone(milestone)
    {
        QCoreApplication::instance()->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Paint && isInsideTarget(watched)) {
            StartupTrace::mark(m_milestone);
            QCoreApplication::instance()->removeEventFilter(this);
            deleteLater();
        }
        return false;
    }

private:
    bool isInsideTarget(const QObject *object) const
    {
        for (; object; object = object->parent()) {
            if (object == parent())
                return true;
        }
        return false;
    }

    const char *m_milestone;
};

} // namespace

const bool StartupTrace::s_enabled = qEnvironmentVariableIsSet("ORVY_STARTUP_TRACE");

void StartupTrace::record(const char *milestone)
{
    TraceState &s = state();
    const QByteArray name(milestone);
    if (s.marked.contains(name))
        return;
    s.marked.insert(name);
    const auto now = std::chrono::duration_cast<std::chrono::nanoseconds>(
        std::chrono::steady_clock::now().time_since_epoch());
    std::fprintf(stderr, "orvy-startup %s %lld\n", milestone, static_cast<long long>(now.count()));
    std::fflush(stderr);

    for (qsizetype i = 0; i < s.pending.size();) {
        if (s.pending[i].milestone != name) {
            ++i;
            continue;
        }
        PendingAction due = s.pending.takeAt(i);
        if (due.context)
            QMetaObject::invokeMethod(due.context, std::move(due.action), Qt::QueuedConnection);
    }
    if (qgetenv("ORVY_STARTUP_TRACE") == name && QCoreApplication::instance()) {
        // Through the event loop, so the paint that marked it is finished and shown.
        QMetaObject::invokeMethod(
            QCoreApplication::instance(), [] { QCoreApplication::exit(0); }, Qt::QueuedConnection);
    }
}

void StartupTrace::markAtFirstPaint(QObject *widget, const char *milestone)
{
    if (s_enabled && widget && QCoreApplication::instance())
        new FirstPaintWatcher(widget, milestone);
}

void StartupTrace::whenMarked(const char *milestone, QObject *context, std::function<void()> action)
{
    if (!s_enabled || !context)
        return;
    TraceState &s = state();
    if (s.marked.contains(QByteArray(milestone))) {
        QMetaObject::invokeMethod(context, std::move(action), Qt::QueuedConnection);
        return;
    }
    s.pending.append({ QByteArray(milestone), context, std::move(action) });
}

int StartupTrace::tourRounds()
{
    return s_enabled ? qMax(0, qEnvironmentVariableIntValue("ORVY_STARTUP_TOUR")) : 0;
}

} // namespace orvy
