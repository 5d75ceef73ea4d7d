/*
 * Lists the models a source offers, each marked with whether it is installed here and in which
 * version. The handler settles on a source, waits for the catalog to deliver that source's index,
 * then compares each entry with the local library. Because the wait can outlast the service, it
 * holds a QPointer and checks it again before touching the service afterwards.
 */
#include "routes/routes.h"

#include "base/text_format.h"
#include "routes/route_helpers.h"
#include "service/backend_service.h"

#include <QJsonArray>
#include <QPointer>

namespace orvy::backend {

using namespace RouteHelpers;

namespace {

QCoro::Task<ApiReply> remoteModels(QPointer<BackendService> service, ApiRequest request)
{
    // Full decoding lets the id match its stored form: "a%20b" in the query is looked up as "a b".
    QString sourceId = request.query.queryItemValue(QStringLiteral("sourceId"), QUrl::FullyDecoded);
    if (sourceId.isEmpty()) {
        const auto enabled = service->settings().enabledSources();
        if (enabled.isEmpty())
            co_return ApiReply::error(404,
                                      request.tr(QStringLiteral("没有启用的模型源"),
                                                 QStringLiteral("No model source is enabled")));
        // Without a sourceId the first enabled source is used, and the reply names it so that the
        // caller learns which one was chosen.
        sourceId = enabled.first().id;
    }
    // An id given by the caller only has to be known; whether that source is enabled is not tested
    // here.
    if (!service->settings().source(sourceId))
        co_return ApiReply::error(
            404,
            request
                .tr(QStringLiteral("找不到模型源：%1"), QStringLiteral("No such model source: %1"))
                .arg(sourceId));

    SourceIndex index;
    try {
        index = co_await service->catalog().index(sourceId);
    } catch (const SourceError &error) {
        // Built from the request and the error alone, both still alive in this coroutine, so this
        // path needs no check that the service still exists.
        co_return ApiReply::error(
            502,
            request
                .tr(QStringLiteral("无法读取模型源，且没有缓存的目录：%1"),
                    QStringLiteral(
                        "The model source cannot be read and no copy of its index is kept: %1"))
                .arg(error.message()));
    }
    // The source may answer after the service has stopped, or is gone.
    if (!service || service->stopped())
        co_return shuttingDown(request);
    QJsonArray models;
    for (const Manifest &m : index.models) {
        // Looked up after the wait, so a model installed or removed meanwhile is reported as it is
        // now.
        const auto installed = service->library().find(m.id);
        // The byte count goes out as a double, which holds whole numbers exactly up to 2^53.
        QJsonObject o { { QStringLiteral("id"), m.id },
                        { QStringLiteral("name"), m.displayName(request.language) },
                        { QStringLiteral("description"), m.displayDescription(request.language) },
                        { QStringLiteral("version"), m.version },
                        { QStringLiteral("sizeText"), formatBytes(m.totalSize()) },
                        { QStringLiteral("sizeBytes"), double(m.totalSize()) },
                        { QStringLiteral("installed"), installed.has_value() },
                        { QStringLiteral("sourceId"), sourceId } };
        if (installed)
            o.insert(QStringLiteral("installedVersion"), installed->version);
        models.append(o);
    }
    QJsonObject reply { { QStringLiteral("sourceId"), sourceId },
                        { QStringLiteral("root"), index.root },
                        { QStringLiteral("fromCache"), index.fromCache },
                        { QStringLiteral("models"), models },
                        { QStringLiteral("resolvedFrom"),
                          index.fromCache ? QStringLiteral("cache") : index.root } };
    // An error here does not fail the request: the reply is still a 200 with the models, and the
    // text goes along with them.
    if (!index.error.isEmpty())
        reply.insert(QStringLiteral("error"), index.error);
    co_return ApiReply::ok(reply);
}

} // namespace

void registerSourceRoutes(ApiRouter &router, BackendService &service)
{
    BackendService *s = &service;
    router.add("GET", QStringLiteral("/api/remote/models"),
               [s](ApiRequest r) { return remoteModels(QPointer(s), std::move(r)); });
}

} // namespace orvy::backend
