#pragma once

#include <QJsonObject>
#include <QJsonValue>
#include <QString>

#include <optional>

namespace orvy::backend {

// Whether this launcher serves its installed models to the room, under which
// name it is announced, and on which port (0: the system picks one each time).
struct ShareSettings
{
    bool enabled = false;
    QString name;
    int port = 0;

    // The stored member, each field taken only when valid; the name defaults to
    // defaultName (the machine's host name).
    static ShareSettings fromStored(const QJsonValue &stored, const QString &defaultName);
    QJsonObject toJson() const;

    // This setting with a patch ({"enabled", "name", "port"}, each optional)
    // laid over it, or an empty result and error saying what is wrong.
    std::optional<ShareSettings> patched(const QJsonObject &patch, const QString &language,
                                         QString *error) const;

    // A DNS-SD instance name is at most 63 bytes of UTF-8.
    static constexpr int kMaxNameBytes = 63;
};

} // namespace orvy::backend
