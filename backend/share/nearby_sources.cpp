/*
 * Keeps a live table of the model sources that the daemon sees on the network. start() creates a
 * browser, whose ItemNew signals each set off an asynchronous resolve; the answer becomes an entry
 * in m_found, and ItemRemove takes it out under the same key. When the daemon goes or returns,
 * browser and table are cleared together, as both belong to one daemon's lifetime. list() folds
 * the table into one entry per service.
 */
#include "share/nearby_sources.h"

#include "share/avahi_bus.h"

#include <QDBusArgument>
#include <QDBusMetaType>
#include <QDBusObjectPath>
#include <QDBusPendingCallWatcher>
#include <QDBusServiceWatcher>
#include <QHostAddress>
#include <QJsonObject>
#include <QNetworkInterface>

namespace orvy::backend {

using namespace AvahiBus;

namespace {

QString urlOf(const QString &address, int interfaceIndex, quint16 port)
{
    QHostAddress host(address);
    // An IPv4 address needs no brackets and is used as it came.
    if (host.protocol() != QAbstractSocket::IPv6Protocol)
        return QStringLiteral("http://%1:%2/").arg(address).arg(port);
    QString literal = host.toString();
    // A link-local address means something only together with its interface.
    if (host.isLinkLocal())
        literal
            += QStringLiteral("%25") + QNetworkInterface::interfaceNameFromIndex(interfaceIndex);
    // For interface eth0 the literal ends in %25eth0, %25 being the URL escape of the percent
    // sign. The second arg() replaces the lowest marker left, %2, so the %25 survives.
    return QStringLiteral("http://[%1]:%2/").arg(literal).arg(port);
}

QMap<QString, QString> txtOf(const QVariant &value)
{
    QList<QByteArray> records;
    // Without a D-Bus argument the list stays empty, and callers fall back to their defaults.
    if (value.canConvert<QDBusArgument>())
        value.value<QDBusArgument>() >> records;
    QMap<QString, QString> out;
    for (const QByteArray &record : records) {
        // Splits at the first equals sign: "name=a=b" gives the value "a=b". Records with no sign
        // or an empty key are skipped.
        const qsizetype equals = record.indexOf('=');
        if (equals > 0)
            out.insert(QString::fromUtf8(record.left(equals)),
                       QString::fromUtf8(record.mid(equals + 1)));
    }
    return out;
}

} // namespace

NearbySources::NearbySources(std::function<QString()> ownName, QObject *parent)
    : QObject(parent)
    , m_ownName(std::move(ownName))
{
    qDBusRegisterMetaType<QList<QByteArray>>();
}

bool NearbySources::isAvailable() const
{
    return !m_browser.isEmpty() && isRunning();
}

// May be called again: with a browser in place it only reports whether the daemon runs. After a
// failure for want of a daemon, the watcher calls it again when one appears.
bool NearbySources::start()
{
    if (!m_browser.isEmpty())
        return isRunning();
    if (!bus().isConnected())
        return false;
    // Done once, since a second round of connections would run each handler twice per signal.
    if (!m_subscribed) {
        m_subscribed = true;
        auto *watcher = new QDBusServiceWatcher(kService, bus(),
                                                QDBusServiceWatcher::WatchForRegistration
                                                    | QDBusServiceWatcher::WatchForUnregistration,
                                                this);
        connect(watcher, &QDBusServiceWatcher::serviceRegistered, this,
                &NearbySources::onDaemonBack);
        connect(watcher, &QDBusServiceWatcher::serviceUnregistered, this,
                &NearbySources::onDaemonGone);
        // Subscribed for every browser's path before the browser exists: the
        // daemon may report what it already knows the moment it creates one.
        bus().connect(kService, QString(), kServiceBrowser, QStringLiteral("ItemNew"), this,
                      SLOT(onItemNew(QDBusMessage)));
        bus().connect(kService, QString(), kServiceBrowser, QStringLiteral("ItemRemove"), this,
                      SLOT(onItemRemove(QDBusMessage)));
    }
    if (!isRunning())
        return false;
    QDBusMessage create = serverCall(QStringLiteral("ServiceBrowserNew"));
    create << kAnyInterface << kAnyProtocol << kServiceType << QString() << 0u;
    const QDBusMessage created = bus().call(create, QDBus::Block, kCallTimeoutMs);
    if (created.type() != QDBusMessage::ReplyMessage || created.arguments().isEmpty()) {
        qWarning("cannot browse the network for model sources: %s",
                 qPrintable(created.errorMessage()));
        return false;
    }
    // The item handlers accept only signals from this path.
    m_browser = created.arguments().first().value<QDBusObjectPath>().path();
    return true;
}

// Both item signals carry these fields in the same places, so a removal finds what the arrival
// stored: interface 2, protocol 0, "Room 101" in "local" gives "2|0|Room 101|local". The last
// arg() fills both texts in one pass, so a percent sign in a name is not taken for a marker.
QString NearbySources::keyOf(const QList<QVariant> &item)
{
    // interface, protocol, name, type, domain, flags
    return QStringLiteral("%1|%2|%3|%4")
        .arg(item.at(0).toInt())
        .arg(item.at(1).toInt())
        .arg(item.at(2).toString(), item.at(4).toString());
}

void NearbySources::onItemNew(const QDBusMessage &message)
{
    const QList<QVariant> item = message.arguments();
    if (message.path() != m_browser || item.size() < 6)
        return;
    const QString name = item.at(2).toString();
    // Both conditions are needed, so a service that merely shares the name is still listed. The
    // name is asked for at each item because it may change while running.
    if ((item.at(5).toUInt() & kResultOurOwn) && name == m_ownName())
        return;
    const QString key = keyOf(item);
    QDBusMessage resolve = serverCall(QStringLiteral("ResolveService"));
    // The address in the protocol the service was seen on.
    resolve << item.at(0).toInt() << item.at(1).toInt() << name << item.at(3).toString()
            << item.at(4).toString() << item.at(1).toInt() << 0u;
    // Asynchronous, so a slow host does not hold up the event loop. The key travels with the call,
    // so the result is filed where onItemRemove() will look.
    auto *call = new QDBusPendingCallWatcher(bus().asyncCall(resolve, kCallTimeoutMs * 2), this);
    connect(call, &QDBusPendingCallWatcher::finished, this,
            [this, key](QDBusPendingCallWatcher *done) { resolved(done, key); });
}

void NearbySources::resolved(QDBusPendingCallWatcher *call, const QString &key)
{
    // Deleted later because this runs inside the watcher's own finished signal.
    call->deleteLater();
    const QDBusMessage reply = call->reply();
    // interface, protocol, name, type, domain, host, aprotocol, address, port, txt, flags
    const QList<QVariant> r = reply.arguments();
    // Ten arguments reach up to the TXT records; the flags after them are not read. A service that
    // fails to resolve adds no entry.
    if (reply.type() != QDBusMessage::ReplyMessage || r.size() < 10)
        return;
    const QMap<QString, QString> txt = txtOf(r.at(9));
    Found found;
    found.serviceName = r.at(2).toString();
    found.name = txt.value(QStringLiteral("name"), r.at(2).toString());
    found.version = txt.value(QStringLiteral("version"));
    found.url = urlOf(r.at(7).toString(), r.at(0).toInt(), quint16(r.at(8).toUInt()));
    found.protocol = r.at(6).toInt();
    m_found.insert(key, found);
}

void NearbySources::onItemRemove(const QDBusMessage &message)
{
    if (message.path() != m_browser || message.arguments().size() < 6)
        return;
    m_found.remove(keyOf(message.arguments()));
}

// The browser path must be cleared first, or start() would return early and create nothing.
void NearbySources::onDaemonBack()
{
    // A new daemon knows nothing of the old browser.
    m_browser.clear();
    m_found.clear();
    start();
}

void NearbySources::onDaemonGone()
{
    m_browser.clear();
    m_found.clear();
}

QJsonArray NearbySources::list() const
{
    // One entry per service, seen on however many interfaces and protocols; an
    // IPv4 address is the easier to type.
    QMap<QString, Found> byName;
    // Grouped by service name, not by the TXT name, which two launchers could share. An IPv4 entry
    // replaces one of another protocol, whichever comes first; otherwise the first seen stays.
    for (const Found &found : m_found) {
        auto it = byName.find(found.serviceName);
        if (it == byName.end() || (it->protocol != kIPv4 && found.protocol == kIPv4))
            byName.insert(found.serviceName, found);
    }
    QJsonArray out;
    // QMap iterates in key order, so the list is sorted by service name.
    for (const Found &found : std::as_const(byName))
        out.append(QJsonObject { { QStringLiteral("name"), found.name },
                                 { QStringLiteral("url"), found.url },
                                 { QStringLiteral("version"), found.version } });
    return out;
}

} // namespace orvy::backend
