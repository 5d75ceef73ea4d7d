/*
 * Publishes one service by asking the daemon for an entry group, adding the service to it and
 * committing it. An empty m_group means that no group is held; m_wanted remembers the request
 * apart from its success. Name collisions and a returning daemon both lead back into publish(),
 * which starts by dropping the group it had.
 */
#include "share/avahi_announcer.h"

#include "share/avahi_bus.h"

#include <QDBusMetaType>
#include <QDBusObjectPath>
#include <QDBusServiceWatcher>

namespace orvy::backend {

using namespace AvahiBus;

AvahiAnnouncer::AvahiAnnouncer(QString version, QObject *parent)
    : QObject(parent)
    , m_version(std::move(version))
{
    // The TXT records are passed to AddService as this list, a type QtDBus must know before it can
    // marshal it.
    qDBusRegisterMetaType<QList<QByteArray>>();
    if (!bus().isConnected())
        return;
    auto *watcher
        = new QDBusServiceWatcher(kService, bus(), QDBusServiceWatcher::WatchForRegistration, this);
    connect(watcher, &QDBusServiceWatcher::serviceRegistered, this, &AvahiAnnouncer::onDaemonBack);
}

AvahiAnnouncer::~AvahiAnnouncer()
{
    withdraw();
}

bool AvahiAnnouncer::announce(const QString &name, quint16 port, QString *error)
{
    // Set before publishing and kept when that fails, so a daemon that starts later still gets the
    // announcement through onDaemonBack().
    m_wanted = true;
    m_name = name;
    m_port = port;
    return publish(error);
}

void AvahiAnnouncer::withdraw()
{
    m_wanted = false;
    freeGroup();
}

void AvahiAnnouncer::freeGroup()
{
    m_announced = false;
    if (m_group.isEmpty())
        return;
    // The arguments must match those of the connect in publish(), or the subscription would
    // remain.
    bus().disconnect(kService, m_group, kEntryGroup, QStringLiteral("StateChanged"), this,
                     SLOT(onGroupStateChanged(QDBusMessage)));
    // Freeing the group takes the service off the network at once.
    bus().call(
        QDBusMessage::createMethodCall(kService, m_group, kEntryGroup, QStringLiteral("Free")),
        QDBus::Block, kCallTimeoutMs);
    m_group.clear();
}

bool AvahiAnnouncer::publish(QString *error)
{
    // A new name or port takes a new group; freeing the old one first keeps the service from being
    // offered twice.
    freeGroup();
    if (!isRunning()) {
        *error = QStringLiteral("no Avahi daemon on the system bus");
        return false;
    }
    const QDBusMessage created
        = bus().call(serverCall(QStringLiteral("EntryGroupNew")), QDBus::Block, kCallTimeoutMs);
    if (created.type() != QDBusMessage::ReplyMessage || created.arguments().isEmpty()) {
        *error = created.errorMessage();
        return false;
    }
    m_group = created.arguments().first().value<QDBusObjectPath>().path();
    // Connected before Commit, since the outcome of the commit, such as a collision, arrives as a
    // signal.
    bus().connect(kService, m_group, kEntryGroup, QStringLiteral("StateChanged"), this,
                  SLOT(onGroupStateChanged(QDBusMessage)));
    const QList<QByteArray> txt { "name=" + m_name.toUtf8(), "version=" + m_version.toUtf8() };
    QDBusMessage add = QDBusMessage::createMethodCall(kService, m_group, kEntryGroup,
                                                      QStringLiteral("AddService"));
    // The order and D-Bus types must match AddService: fromValue keeps the port an unsigned 16-bit
    // value.
    add << kAnyInterface << kAnyProtocol << 0u << m_name << kServiceType << QString() << QString()
        << QVariant::fromValue(m_port) << QVariant::fromValue(txt);
    const QDBusMessage added = bus().call(add, QDBus::Block, kCallTimeoutMs);
    // When AddService fails, its reply stands in for that of Commit, so one check handles both
    // errors.
    const QDBusMessage committed = added.type() == QDBusMessage::ReplyMessage
        ? bus().call(QDBusMessage::createMethodCall(kService, m_group, kEntryGroup,
                                                    QStringLiteral("Commit")),
                     QDBus::Block, kCallTimeoutMs)
        : added;
    if (committed.type() != QDBusMessage::ReplyMessage) {
        *error = committed.errorMessage();
        // Drops the half-built group, so that a failure leaves no group behind.
        freeGroup();
        return false;
    }
    m_announced = true;
    return true;
}

void AvahiAnnouncer::onGroupStateChanged(const QDBusMessage &message)
{
    // A signal from a group that has since been replaced carries another path and must not touch
    // the current one.
    if (message.path() != m_group || message.arguments().isEmpty())
        return;
    const int state = message.arguments().first().toInt();
    if (state == kGroupCollision) {
        // Another computer of the room has the name: take the daemon's next one.
        const QDBusMessage alternative
            = bus().call(serverCall(QStringLiteral("GetAlternativeServiceName")) << m_name,
                         QDBus::Block, kCallTimeoutMs);
        // Kept in m_name, so announcedName() and a later re-announcement use the new name. Without
        // a usable reply the old name stays.
        if (alternative.type() == QDBusMessage::ReplyMessage && !alternative.arguments().isEmpty())
            m_name = alternative.arguments().first().toString();
        QString error;
        if (!publish(&error))
            qWarning("cannot announce the shared models: %s", qPrintable(error));
    } else if (state == kGroupFailure) {
        qWarning("the announcement of the shared models failed");
        // m_wanted stays set, so a daemon restart tries again.
        m_announced = false;
    }
}

// With m_group emptied first, publish() does not ask the new daemon to free a path that belonged
// to the old one.
void AvahiAnnouncer::onDaemonBack()
{
    if (!m_wanted)
        return;
    // The old group died with the old daemon.
    m_group.clear();
    QString error;
    if (!publish(&error))
        qWarning("cannot announce the shared models again: %s", qPrintable(error));
}

} // namespace orvy::backend
