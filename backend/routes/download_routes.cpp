/*
 * Serves the HTTP calls that start, list and control downloads, with tree exports sharing the list
 * and the controls. registerDownloadRoutes() ties each path to a small handler; startDownload()
 * checks the request before it hands over to the download manager, and onJob() serves cancel,
 * retry and remove alike. Replies about a single job carry its JSON as it stands right after the
 * action.
 */
#include "routes/routes.h"

#include "routes/route_helpers.h"
#include "service/backend_service.h"

#include <QJsonArray>

namespace orvy::backend {

using namespace RouteHelpers;

namespace {

// Each check gives a value or nothing, and with nothing, refusal is the reply to send. By the time
// a job is made, the id has passed modelId() and the source is known to exist.
ApiReply startDownload(BackendService &service, const ApiRequest &request)
{
    ApiReply refusal;
    const auto body = objectBody(request, &refusal);
    if (!body)
        return refusal;
    const auto sourceId = requiredText(request, *body, QStringLiteral("sourceId"), &refusal);
    if (!sourceId)
        return refusal;
    const auto rawId = requiredText(request, *body, QStringLiteral("modelId"), &refusal);
    if (!rawId)
        return refusal;
    const auto id = modelId(request, *rawId, &refusal);
    if (!id)
        return refusal;
    if (!service.settings().source(*sourceId))
        return ApiReply::error(
            404,
            request
                .tr(QStringLiteral("找不到模型源：%1"), QStringLiteral("No such model source: %1"))
                .arg(*sourceId));
    // The name from the source's last index shows at once, before the job has
    // read the manifest itself.
    const auto known = service.catalog().cachedManifest(*sourceId, *id);
    // With no cached manifest the job starts with an empty name and version, so a missing cache
    // entry does not stop the download.
    auto job = service.downloads().start(*sourceId, *id,
                                         known ? known->displayName(request.language) : QString(),
                                         known ? known->version : QString());
    return ApiReply::ok(job->toJson(request.language));
}

using JobAction = void (*)(DownloadManager &, const std::shared_ptr<DownloadJob> &);

using ExportAction = void (TreeExport::*)(const std::shared_ptr<ExportJob> &);

// Exports share the jobs list, and with it these actions.
std::optional<ApiReply> onExport(BackendService &service, const ApiRequest &request,
                                 ExportAction action)
{
    // No match is not an error yet: nullopt sends onJob() on to the downloads, and the 404 comes
    // only when they have no such job either.
    auto job = service.exports().job(request.params.value(QStringLiteral("id")));
    if (!job)
        return std::nullopt;
    (service.exports().*action)(job);
    return ApiReply::ok(job->toJson(request.language));
}

// Takes both forms of one action, as the request does not say which kind of job the id belongs to.
// If an export has the id, the downloads are not touched.
ApiReply onJob(BackendService &service, const ApiRequest &request, JobAction action,
               ExportAction exportAction)
{
    if (auto reply = onExport(service, request, exportAction))
        return *reply;
    // This shared pointer keeps the job alive through a remove, so it can still be turned into
    // JSON afterwards.
    auto job = service.downloads().job(request.params.value(QStringLiteral("id")));
    if (!job)
        return ApiReply::error(
            404,
            request.tr(QStringLiteral("找不到下载任务"), QStringLiteral("No such download job")));
    action(service.downloads(), job);
    return ApiReply::ok(job->toJson(request.language));
}

} // namespace

void registerDownloadRoutes(ApiRouter &router, BackendService &service)
{
    // The handlers outlive this call, so each copies the pointer; the service must live as long as
    // the router can run them.
    BackendService *s = &service;
    router.add("POST", QStringLiteral("/api/download"),
               sync([s](const ApiRequest &r) { return startDownload(*s, r); }),
               RouteAccess::TeacherLocked);
    // Downloads come first, then exports, in one flat array. Of the routes here, this is the one
    // that does not ask for TeacherLocked.
    router.add("GET", QStringLiteral("/api/download/jobs"), sync([s](const ApiRequest &r) {
                   QJsonArray out;
                   for (const auto &job : s->downloads().jobs())
                       out.append(job->toJson(r.language));
                   for (const auto &job : s->exports().jobs())
                       out.append(job->toJson(r.language));
                   return ApiReply::ok(out);
               }));
    router.add(
        "POST", QStringLiteral("/api/download/{id}/cancel"), sync([s](const ApiRequest &r) {
            // The lambda captures nothing, which lets it convert to the plain function pointer
            // that JobAction is.
            return onJob(
                *s, r,
                [](DownloadManager &m, const std::shared_ptr<DownloadJob> &j) { m.cancel(j); },
                &TreeExport::cancel);
        }),
        RouteAccess::TeacherLocked);
    router.add(
        "POST", QStringLiteral("/api/download/{id}/retry"), sync([s](const ApiRequest &r) {
            return onJob(
                *s, r,
                [](DownloadManager &m, const std::shared_ptr<DownloadJob> &j) { m.retry(j); },
                &TreeExport::retry);
        }),
        RouteAccess::TeacherLocked);
    router.add(
        "POST", QStringLiteral("/api/download/{id}/remove"), sync([s](const ApiRequest &r) {
            return onJob(
                *s, r,
                [](DownloadManager &m, const std::shared_ptr<DownloadJob> &j) { m.remove(j); },
                &TreeExport::remove);
        }),
        RouteAccess::TeacherLocked);
    router.add(
        "POST", QStringLiteral("/api/download/clear-finished"), sync([s](const ApiRequest &r) {
            // One count covers both kinds: two cleared downloads and one cleared export are
            // reported as 3.
            const int removed = s->downloads().clearFinished() + s->exports().clearFinished();
            return ApiReply::ok(actionResult(r.tr(QStringLiteral("已清除 %1 个已结束的任务"),
                                                  QStringLiteral("Cleared %1 finished job(s)"))
                                                 .arg(removed)));
        }),
        RouteAccess::TeacherLocked);
}

} // namespace orvy::backend
