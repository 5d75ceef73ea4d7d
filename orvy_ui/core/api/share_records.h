#pragma once

#include "core/api/ordered_json.h"
#include "core/api/records.h"

#include <QJsonObject>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace orvy {

// The records of sharing the models with the room: the share setting as the
// backend runs it, the launchers it finds on the network, and what adding a
// source or starting an export answers. Decoded as the other records are.

struct ShareInfo
{
    bool enabled = false;
    QString name;
    int port = 0;
    bool listening = false;
    // The addresses another computer can type, the loopback one last.
    QStringList urls;
    QString announcedAs;
    // Why sharing is on but nothing listens (the port was taken).
    std::optional<QString> error;

    static ShareInfo fromJson(const QJsonObject &json);
    bool operator==(const ShareInfo &) const = default;
};

// What a change of the share setting sends: only the fields that are set.
struct SharePatch
{
    std::optional<bool> enabled = std::nullopt;
    std::optional<QString> name = std::nullopt;

    OrderedJsonObject toJson() const;
};

struct NearbySourceInfo
{
    QString name;
    QString url;
    QString version;

    static NearbySourceInfo fromJson(const QJsonObject &json);
    bool operator==(const NearbySourceInfo &) const = default;
};

struct NearbyInfo
{
    bool available = false;
    QList<NearbySourceInfo> sources;
    // Why nothing can be found, when discovery is unavailable.
    std::optional<QString> message;

    static NearbyInfo fromJson(const QJsonObject &json);
    bool operator==(const NearbyInfo &) const = default;
};

// A source to add: a name and a file://, http:// or https:// address.
struct NewSource
{
    QString name;
    QString url;

    OrderedJsonObject toJson() const;
};

struct ExportStartedInfo
{
    QList<JobInfo> jobs;

    static ExportStartedInfo fromJson(const QJsonObject &json);
};

} // namespace orvy
