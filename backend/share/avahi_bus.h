#pragma once

#include <QDBusConnection>
#include <QDBusMessage>
#include <QString>

namespace orvy::backend::AvahiBus {

// The system's Avahi daemon as seen on the system D-Bus (its org.freedesktop.Avahi
// interfaces, with the numbers of avahi-common/defs.h).
inline const QString kService = QStringLiteral("org.freedesktop.Avahi");
inline const QString kServer = QStringLiteral("org.freedesktop.Avahi.Server");
inline const QString kEntryGroup = QStringLiteral("org.freedesktop.Avahi.EntryGroup");
inline const QString kServiceBrowser = QStringLiteral("org.freedesktop.Avahi.ServiceBrowser");
// The DNS-SD type under which launchers offer their models.
inline const QString kServiceType = QStringLiteral("_orvy-models._tcp");

constexpr int kAnyInterface = -1;
constexpr int kAnyProtocol = -1;
constexpr int kIPv4 = 0;
constexpr int kIPv6 = 1;
constexpr int kGroupEstablished = 2;
constexpr int kGroupCollision = 3;
constexpr int kGroupFailure = 4;
constexpr uint kResultOurOwn = 16;

// How long a call to the daemon may take before it counts as not there.
constexpr int kCallTimeoutMs = 3000;

QDBusConnection bus();
// True when a system bus is there and the daemon holds its name on it.
bool isRunning();
QDBusMessage serverCall(const QString &method);

} // namespace orvy::backend::AvahiBus
