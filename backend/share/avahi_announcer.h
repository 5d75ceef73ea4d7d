#pragma once

#include <QDBusMessage>
#include <QObject>
#include <QString>

namespace orvy::backend {

// Announces this launcher's model source on the local network as a DNS-SD
// service (_orvy-models._tcp), through the system's Avahi daemon over D-Bus. A
// name already taken on the network is replaced by the daemon's alternative
// ("Room 101 #2"). When the daemon restarts, the announcement is made again.
class AvahiAnnouncer : public QObject
{
    Q_OBJECT
public:
    explicit AvahiAnnouncer(QString version, QObject *parent = nullptr);
    ~AvahiAnnouncer() override;

    // Announces (or re-announces under a new name or port); false, with error
    // saying why, when no daemon could take it.
    bool announce(const QString &name, quint16 port, QString *error);
    void withdraw();
    // The name the service is announced under now, empty when it is not.
    QString announcedName() const { return m_announced ? m_name : QString(); }

private Q_SLOTS:
    void onGroupStateChanged(const QDBusMessage &message);
    void onDaemonBack();

private:
    bool publish(QString *error);
    void freeGroup();

    QString m_version;
    QString m_name;
    quint16 m_port = 0;
    bool m_wanted = false;
    bool m_announced = false;
    QString m_group; // the entry group's object path
};

} // namespace orvy::backend
