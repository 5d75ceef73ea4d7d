/*
 * Serves the routes that read and change sharing, edit the list of model sources and export
 * installed models to a folder. Each handler checks its input, passes the work to a part of the
 * service and turns the outcome into a status and a message. All of them run through sync and
 * reply without suspending, so a plain pointer to the service is enough here, where a handler that
 * waits needs a QPointer.
 */
#include "routes/routes.h"

#include "routes/route_helpers.h"
#include "service/backend_service.h"
#include "sources/source_list_editor.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>

#include <unistd.h>

namespace orvy::backend {

using namespace RouteHelpers;

namespace {

// The status depends on what change() reports: 400 for a request it finds invalid, 409 when
// sharing did not start, 500 when the change was not saved. On success the reply carries the state
// read back from the share service, not the body that was sent.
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
    // Leaves the switch for the 500 below. With no default label, the compiler can warn when an
    // outcome is added and not handled here.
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
    // The editor is a temporary over the service's settings and lives for this one call. On
    // refusal it supplies both status and message, so this route adds no cases of its own.
    const auto entry = SourceListEditor(service.settings()).add(*body, request.language, &failure);
    if (!entry)
        return ApiReply::error(failure.status, failure.message);
    return ApiReply::ok(*entry);
}

ApiReply removeSource(BackendService &service, const ApiRequest &request)
{
    // This id names a source, not a model, so modelId() is not applied; the editor decides whether
    // it can be removed.
    const QString id = request.params.value(QStringLiteral("id"));
    SourceListEditor::Failure failure;
    if (!SourceListEditor(service.settings()).remove(id, request.language, &failure))
        return ApiReply::error(failure.status, failure.message);
    return ApiReply::ok(actionResult(
        request.tr(QStringLiteral("已删除模型源"), QStringLiteral("The source was removed"))));
}

// Works in two passes: everything is checked and every model looked up first, and only then are
// jobs started. A request naming two installed models and one unknown one gets a 404 and starts
// nothing.
ApiReply startExport(BackendService &service, const ApiRequest &request)
{
    ApiReply refusal;
    const auto body = objectBody(request, &refusal);
    if (!body)
        return refusal;
    // A missing member or one of the wrong type becomes an empty array or an empty string here,
    // and the checks below refuse both.
    const QJsonArray ids = body->value(QStringLiteral("modelIds")).toArray();
    const QString folder = body->value(QStringLiteral("folder")).toString();
    if (ids.isEmpty())
        return ApiReply::error(
            400,
            request.tr(QStringLiteral("modelIds 必须是非空的模型标识列表"),
                       QStringLiteral("modelIds must list one model id or more")));
    // Qt counts a path that begins with a colon as absolute because it names an embedded resource,
    // so ":/x" has to be refused separately.
    if (!QDir::isAbsolutePath(folder) || folder.startsWith(QStringLiteral(":")))
        return ApiReply::error(400,
                               request.tr(QStringLiteral("folder 必须是绝对路径"),
                                          QStringLiteral("folder must be an absolute path")));
    const QFileInfo info(folder);
    // Creating a file in a folder takes search permission as well as write permission, hence both
    // flags. This reflects the moment of the check; the folder can still change before a job
    // writes to it.
    if (!info.isDir() || ::access(QFile::encodeName(folder).constData(), W_OK | X_OK) != 0)
        return ApiReply::error(
            409,
            request
                .tr(QStringLiteral("文件夹不存在或不可写：%1"),
                    QStringLiteral("The folder does not exist or cannot be written: %1"))
                .arg(folder));
    QList<Manifest> models;
    for (const QJsonValue &value : ids) {
        // An element that is not a string turns into an empty id and is left to modelId() to
        // judge. Repeated ids are not merged: a list naming one model twice leads to two start()
        // calls.
        const auto id = modelId(request, value.toString(), &refusal);
        if (!id)
            return refusal;
        const auto manifest = service.library().find(*id);
        if (!manifest)
            return ApiReply::error(404,
                                   request
                                       .tr(QStringLiteral("模型未安装：%1"),
                                           QStringLiteral("The model is not installed: %1"))
                                       .arg(*id));
        models.append(*manifest);
    }
    QJsonArray jobs;
    // Jobs are listed in the order of modelIds, each as it stands right after start() returns.
    for (const Manifest &m : models)
        jobs.append(service.exports()
                        .start(m.id, m.displayName(request.language), m.version, folder)
                        ->toJson(request.language));
    return ApiReply::ok(QJsonObject { { QStringLiteral("jobs"), jobs } });
}

} // namespace

void registerShareRoutes(ApiRouter &router, BackendService &service)
{
    // The handlers keep this pointer and run long after this function has returned, so the service
    // must outlive the routes.
    BackendService *s = &service;
    router.add("GET", QStringLiteral("/api/share"),
               sync([s](const ApiRequest &) { return ApiReply::ok(s->share().state()); }));
    router.add("GET", QStringLiteral("/api/sources/nearby"), sync([s](const ApiRequest &r) {
                   return ApiReply::ok(s->share().nearby(r.language));
               }));
    // The rest changes what the room is offered, where its models come from,
    // or writes them out of the machine: the teacher's lock guards them.
    router.add("POST", QStringLiteral("/api/share"),
               sync([s](const ApiRequest &r) { return changeShare(*s, r); }),
               RouteAccess::TeacherLocked);
    router.add("POST", QStringLiteral("/api/sources"),
               sync([s](const ApiRequest &r) { return addSource(*s, r); }),
               RouteAccess::TeacherLocked);
    router.add("DELETE", QStringLiteral("/api/sources/{id}"),
               sync([s](const ApiRequest &r) { return removeSource(*s, r); }),
               RouteAccess::TeacherLocked);
    router.add("POST", QStringLiteral("/api/export"),
               sync([s](const ApiRequest &r) { return startExport(*s, r); }),
               RouteAccess::TeacherLocked);
}

} // namespace orvy::backend
