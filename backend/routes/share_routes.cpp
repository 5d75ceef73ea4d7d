#include "routes/routes.h"

#include "routes/route_helpers.h"
#include "service/backend_service.h"
#include "sources/source_list_editor.h"

namespace orvy::backend {

using namespace RouteHelpers;

namespace {

ApiReply changeShare(BackendService &service, const ApiRequest &request)
{
    ApiReply refusal;
    const auto body = objectBody(request, &refusal);
    if (!body)
        return refusal;
    QString error;
    switch (service.share().change(*body, request.language, &error)) {
    case ShareService::Outcome::Applied:
        return ApiReply::ok(service.share().state());
    case ShareService::Outcome::Invalid:
        return ApiReply::error(400, error);
    case ShareService::Outcome::NotStarted:
        return ApiReply::error(409, error);
    case ShareService::Outcome::NotSaved:
        break;
    }
    return ApiReply::error(500, error);
}

ApiReply addSource(BackendService &service, const ApiRequest &request)
{
    ApiReply refusal;
    const auto body = objectBody(request, &refusal);
    if (!body)
        return refusal;
    SourceListEditor::Failure failure;
    const auto entry = SourceListEditor(service.settings()).add(*body, request.language, &failure);
    if (!entry)
        return ApiReply::error(failure.status, failure.message);
    return ApiReply::ok(*entry);
}

ApiReply removeSource(BackendService &service, const ApiRequest &request)
{
    const QString id = request.params.value(QStringLiteral("id"));
    SourceListEditor::Failure failure;
    if (!SourceListEditor(service.settings()).remove(id, request.language, &failure))
        return ApiReply::error(failure.status, failure.message);
    return ApiReply::ok(actionResult(
        request.tr(QStringLiteral("已删除模型源"), QStringLiteral("The source was removed"))));
}

} // namespace

void registerShareRoutes(ApiRouter &router, BackendService &service)
{
    BackendService *s = &service;
    router.add("GET", QStringLiteral("/api/share"),
               sync([s](const ApiRequest &) { return ApiReply::ok(s->share().state()); }));
    // Teacher-locked: changes what the room is offered.
    router.add("POST", QStringLiteral("/api/share"),
               sync([s](const ApiRequest &r) { return changeShare(*s, r); }));
    router.add("GET", QStringLiteral("/api/sources/nearby"), sync([s](const ApiRequest &r) {
                   return ApiReply::ok(s->share().nearby(r.language));
               }));
    // Teacher-locked: changes where the room's models come from.
    router.add("POST", QStringLiteral("/api/sources"),
               sync([s](const ApiRequest &r) { return addSource(*s, r); }));
    // Teacher-locked: changes where the room's models come from.
    router.add("DELETE", QStringLiteral("/api/sources/{id}"),
               sync([s](const ApiRequest &r) { return removeSource(*s, r); }));
}

} // namespace orvy::backend
