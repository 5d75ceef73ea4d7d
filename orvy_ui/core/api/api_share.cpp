// The operations of OrvyApi that share the models with the room and change
// where they come from: the share setting, the launchers found nearby, adding
// and removing a source, and copying models into a folder.
#include "core/api/api_client.h"
#include "core/api/api_client_private.h"

#include <QJsonArray>
#include <QUrl>

namespace orvy {

using namespace api_detail;

namespace {

// One request's object decoded as a record, so a reply of the wrong shape
// fails the operation like the request would.
template<typename Record> QCoro::Task<Record> asRecord(QCoro::Task<QJsonObject> request)
{
    const QJsonObject reply = co_await request;
    co_return Record::fromJson(reply);
}

} // namespace

QCoro::Task<ShareInfo> OrvyApi::share()
{
    return asRecord<ShareInfo>(sendForObject(latin1("GET"), latin1("/api/share"), {}));
}

QCoro::Task<ShareInfo> OrvyApi::changeShare(SharePatch patch)
{
    return asRecord<ShareInfo>(
        sendForObject(latin1("POST"), latin1("/api/share"), { .body = patch.toJson() }));
}

QCoro::Task<NearbyInfo> OrvyApi::nearbySources()
{
    return asRecord<NearbyInfo>(sendForObject(latin1("GET"), latin1("/api/sources/nearby"), {}));
}

QCoro::Task<SourceInfo> OrvyApi::addSource(NewSource source)
{
    return asRecord<SourceInfo>(
        sendForObject(latin1("POST"), latin1("/api/sources"), { .body = source.toJson() }));
}

QCoro::Task<ActionResult> OrvyApi::removeSource(QString sourceId)
{
    // The id is the backend's own, but it goes into a path: escaped all the same.
    const QString path
        = latin1("/api/sources/") + QString::fromLatin1(QUrl::toPercentEncoding(sourceId));
    return asRecord<ActionResult>(sendForObject(latin1("DELETE"), path, {}));
}

QCoro::Task<ExportStartedInfo> OrvyApi::exportModels(QStringList modelIds, QString folder)
{
    OrderedJsonObject body;
    body.insert(latin1("modelIds"), QJsonArray::fromStringList(modelIds));
    body.insert(latin1("folder"), folder);
    return asRecord<ExportStartedInfo>(
        sendForObject(latin1("POST"), latin1("/api/export"), { .body = body }));
}

} // namespace orvy
