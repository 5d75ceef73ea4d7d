#pragma once

#include "http/share_front.h"
#include "settings/settings_store.h"
#include "share/avahi_announcer.h"
#include "share/nearby_sources.h"
#include "share/share_tree.h"

#include <QJsonObject>
#include <QObject>

#include <memory>

namespace orvy::backend {

// Sharing this launcher's models with the room: the share setting, the second
// listener that serves them (ShareFront over ShareTree), the DNS-SD
// announcement, and the list of what other launchers announce.
class ShareService : public QObject
{
    Q_OBJECT
public:
    ShareService(SettingsStore &settings, QString modelRoot, QString version,
                 QObject *parent = nullptr);
    ~ShareService() override;

    // Starts sharing when the settings say so (at the backend's start).
    void start();
    // Closes the listener and withdraws the announcement.
    void stop();

    enum class Outcome { Applied, Invalid, NotStarted, NotSaved };
    // Lays a patch ({"enabled", "name", "port"}) over the setting, brings the
    // listener in line and saves it. Nothing changes unless all of it works.
    Outcome change(const QJsonObject &patch, const QString &language, QString *error);

    // {"enabled", "name", "port", "listening", "urls", "discovery"} and, when
    // sharing is on but the listener could not start, "error".
    QJsonObject state() const;
    // {"available", "sources", "message"?}.
    QJsonObject nearby(const QString &language);

private:
    // Makes the listener and the announcement match `wanted`.
    bool run(const ShareSettings &wanted, QString *error);
    QStringList urls() const;

    SettingsStore &m_settings;
    ShareTree m_tree;
    ShareFront m_front;
    ShareFront::Options m_options;
    AvahiAnnouncer m_announcer;
    NearbySources m_nearby;
    ShareSettings m_running; // what the listener was started with
    quint16 m_port = 0;
    QString m_error;
    bool m_stopped = false;
};

} // namespace orvy::backend
