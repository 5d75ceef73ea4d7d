/*
 * Small helpers that reach the system bus, check for the daemon and address calls to its server
 * object.
 */
#include "share/avahi_bus.h"

#include <QDBusConnectionInterface>

namespace orvy::backend::AvahiBus {

QDBusConnection bus()
{
    return QDBusConnection::systemBus();
}

bool isRunning()
{
    const QDBusConnection system = bus();
    // Tested in this order because interface() is null without a connection.
    return system.isConnected() && system.interface()
        && system.interface()->isServiceRegistered(kService).value();
}

QDBusMessage serverCall(const QString &method)
{
    return QDBusMessage::createMethodCall(kService, QStringLiteral("/"), kServer, method);
}

} // namespace orvy::backend::AvahiBus
