#include "session_bus_warmup.h"

#include <QDBusConnection>
#include <QThreadPool>

namespace orvy {

void connectSessionBusAhead()
{
    // The connection is shared by the whole process; the one made here is the
    // one the bridge asks for later. Nothing waits for this task.
    QThreadPool::globalInstance()->start([] { QDBusConnection::sessionBus(); });
}

} // namespace orvy
