/*
 * Starts an update check or a fresh download of the launcher, both through the service's
 * UpdateService. The handlers are coroutines that may be suspended while that work runs, so they
 * take the request by value: a reference could dangle by the time they resume.
 */
#include "routes/routes.h"

#include "routes/route_helpers.h"
#include "service/backend_service.h"

namespace orvy::backend {

using namespace RouteHelpers;

namespace {

QCoro::Task<ApiReply> checkUpdate(BackendService *service, ApiRequest request)
{
    // The body is optional. Blank input goes straight to the check, while anything else must be a
    // JSON object, and a "force" of 1 or "yes" is refused with 400 before the check begins.
    if (!request.body.trimmed().isEmpty()) {
        ApiReply refusal;
        const auto body = objectBody(request, &refusal);
        if (!body)
            co_return refusal;
        if (body->contains(QStringLiteral("force"))
            && !body->value(QStringLiteral("force")).isBool())
            co_return ApiReply::error(400,
                                      request.tr(QStringLiteral("force 必须是 true 或 false"),
                                                 QStringLiteral("force must be true or false")));
    }
    co_return ApiReply::ok(co_await service->updates().checkForUpdates(request.language));
}

QCoro::Task<ApiReply> redownload(BackendService *service, ApiRequest request)
{
    co_return ApiReply::ok(co_await service->updates().redownloadLauncher(request.language));
}

} // namespace

void registerUpdateRoutes(ApiRouter &router, BackendService &service)
{
    BackendService *s = &service;
    router.add("POST", QStringLiteral("/api/update/check"),
               [s](ApiRequest r) { return checkUpdate(s, std::move(r)); });
    router.add("POST", QStringLiteral("/api/launcher/redownload"),
               [s](ApiRequest r) { return redownload(s, std::move(r)); });
}

} // namespace orvy::backend
