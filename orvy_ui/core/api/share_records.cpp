/*
 * Decodes the share setting, the sources found nearby and the jobs of a started export, and
 * encodes the two bodies sent back. The decoders rely on the shared field readers and on
 * records<>, so a wrong type in a nested entry fails the whole reply.
 */
#include "core/api/share_records.h"

namespace orvy {

using namespace OrvyJson;

ShareInfo ShareInfo::fromJson(const QJsonObject &json)
{
    ShareInfo info;
    info.enabled = flag(json, key("enabled"), info.enabled);
    info.name = text(json, key("name"));
    info.port = integer(json, key("port"), info.port);
    info.listening = flag(json, key("listening"), info.listening);
    info.urls = stringList(json, key("urls"));
    info.announcedAs = text(json, key("announcedAs"));
    info.error = optionalText(json, key("error"));
    return info;
}

OrderedJsonObject SharePatch::toJson() const
{
    OrderedJsonObject json;
    // Asks whether the field is set, not whether sharing is on: an enabled of false is still sent,
    // which is how sharing gets turned off.
    if (enabled)
        json.insert(key("enabled"), *enabled);
    if (name)
        json.insert(key("name"), *name);
    return json;
}

NearbySourceInfo NearbySourceInfo::fromJson(const QJsonObject &json)
{
    NearbySourceInfo info;
    info.name = text(json, key("name"));
    info.url = text(json, key("url"));
    info.version = text(json, key("version"));
    return info;
}

NearbyInfo NearbyInfo::fromJson(const QJsonObject &json)
{
    NearbyInfo info;
    info.available = flag(json, key("available"), info.available);
    info.sources = records<NearbySourceInfo>(json, key("sources"));
    info.message = optionalText(json, key("message"));
    return info;
}

OrderedJsonObject NewSource::toJson() const
{
    // Both members are written even when empty, unlike in a patch.
    return OrderedJsonObject { { key("name"), name }, { key("url"), url } };
}

ExportStartedInfo ExportStartedInfo::fromJson(const QJsonObject &json)
{
    ExportStartedInfo info;
    info.jobs = records<JobInfo>(json, key("jobs"));
    return info;
}

} // namespace orvy
