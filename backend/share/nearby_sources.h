#pragma once

#include <QDBusMessage>
#include <QJsonArray>
#include <QMap>
#include <QObject>
#include <QString>

#include <functional>

class QDBusPendingCallWatcher;

namespace orvy::backend {

// The model sources other launchers announce on the local network, as the
// system's Avahi daemon browses and resolves them (ServiceBrowserNew and
// ResolveService over D-Bus). The list is kept live from the first call of
// start() on: services come and go as the daemon reports them.
class NearbySources : public QObject
{
    Q_OBJECT
public:
    // ownName: the name this launcher announces itself under right now, so
    // that its own service is left out of the list.
    explicit NearbySources(std::function<QString()> ownName, QObject *parent = nullptr);

    // Starts browsing unless it runs already; false when there is no daemon.
    bool start();
    bool isAvailable() const;
    // [{"name", "url", "version"}], by name; each service once.
    QJsonArray list() const;

private Q_SLOTS:
    void onItemNew(const QDBusMessage &message);
    void onItemRemove(const QDBusMessage &message);
    void onDaemonBack();
    void onDaemonGone();

private:
    struct Found
    {
        QString serviceName;
        QString name;
        QString url;
        QString version;
        int protocol = 0;
    };
    static QString keyOf(const QList<QVariant> &itemArguments);
    void resolved(QDBusPendingCallWatcher *call, const QString &key);

    std::function<QString()> m_ownName;
    QString m_browser; // the browser's object path, empty when not browsing
    bool m_subscribed = false;
    QMap<QString, Found> m_found; // by interface, protocol, name and domain
};

} // namespace orvy::backend
