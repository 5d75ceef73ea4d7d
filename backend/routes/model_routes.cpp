#include "routes/routes.h"

#include "routes/route_helpers.h"
#include "service/backend_service.h"
#include "system/system_info.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QMimeDatabase>
#include <QUrlQuery>

#include <qcoro/qcorofuture.h>

namespace orvy::backend {

using namespace RouteHelpers;

namespace {

ApiReply notFound(const ApiRequest &request, const QString &id)
{
    return ApiReply::error(
        404,
        request.tr(QStringLiteral("找不到模型：%1"), QStringLiteral("No such model: %1")).arg(id));
}

// Lets the launcher see whether its list is still current without reading it
// again: the count moves with every change the backend makes to the library.
ApiReply libraryRevision(BackendService &service)
{
    return ApiReply::ok(
        QJsonObject { { QStringLiteral("revision"), service.library().revision() } });
}

QCoro::Task<ApiReply> listModels(BackendService *service, ApiRequest request)
{
    // A new home is still receiving its first models: the first look at the
    // library waits for them (local files, a moment) rather than showing it empty.
    // (Awaited only while pending: a finished future would still cost a turn
    // of the event loop.)
    if (QFuture<void> firstModels = service->startupCheck().firstModels();
        !firstModels.isFinished())
        co_await firstModels;
    QJsonArray out;
    for (const Manifest &m : service->library().installed())
        out.append(service->library().describe(m, request.language));
    co_return ApiReply::ok(out);
}

QCoro::Task<RawReply> preview(BackendService *service, ApiRequest request)
{
    const QString id = request.params.value(QStringLiteral("id"));
    const auto manifest = service->library().find(id);
    const QString file = manifest ? service->library().previewFile(*manifest) : QString();
    QFile f(file);
    if (file.isEmpty() || !f.open(QIODevice::ReadOnly))
        co_return RawReply { 404, "text/plain; charset=utf-8", "no preview" };
    const QByteArray type = QMimeDatabase().mimeTypeForFile(file).name().toLatin1();
    co_return RawReply { 200, type, f.readAll() };
}

ApiReply launch(BackendService &service, const ApiRequest &request)
{
    ApiReply refusal;
    const auto id = modelId(request, request.params.value(QStringLiteral("id")), &refusal);
    if (!id)
        return refusal;
    const auto manifest = service.library().find(*id);
    if (!manifest)
        return notFound(request, *id);
    QString why;
    if (!service.launcher().canShowModels(request.language, &why))
        return ApiReply::error(503, why);

    const QString folder = QFileInfo(service.library().folderOf(*id)).canonicalFilePath();
    const QFileInfo entry(service.library().folderOf(*id) + u'/' + manifest->entry);
    // The entry must really lie in the model's folder, links included.
    if (!entry.isFile() || !entry.canonicalFilePath().startsWith(folder + u'/'))
        return ApiReply::error(409,
                               request
                                   .tr(QStringLiteral("模型缺少入口页面：%1"),
                                       QStringLiteral("The model's entry page is missing: %1"))
                                   .arg(manifest->entry));
    const Settings &s = service.settings().current();
    const int budget
        = SystemInfo::memoryBudgetMb(s.memoryAuto, s.memoryMb, SystemInfo::totalMemoryMb());
    QUrl url = QUrl::fromLocalFile(entry.canonicalFilePath());
    QUrlQuery query;
    query.addQueryItem(QStringLiteral("fps"), QString::number(s.renderFps));
    query.addQueryItem(QStringLiteral("memoryMb"), QString::number(budget));
    query.addQueryItem(QStringLiteral("lang"), request.language);
    url.setQuery(query);
    const QStringList arguments {
        QStringLiteral("--title"),       manifest->displayName(request.language),
        QStringLiteral("--fps"),         QString::number(s.renderFps),
        QStringLiteral("--memory-mb"),   QString::number(budget),
        QStringLiteral("--lang"),        request.language,
        QStringLiteral("--model-root"),  folder,
        url.toString(QUrl::FullyEncoded)
    };
    QString error;
    if (!service.launcher().startModelHost(arguments, &error))
        return ApiReply::error(500,
                               request
                                   .tr(QStringLiteral("无法启动模型窗口：%1"),
                                       QStringLiteral("Cannot start the model window: %1"))
                                   .arg(error));
    return ApiReply::ok(actionResult(
        request.tr(QStringLiteral("已启动模型：%1"), QStringLiteral("Model started: %1"))
            .arg(manifest->displayName(request.language))));
}

ApiReply removeModel(BackendService &service, const ApiRequest &request)
{
    ApiReply refusal;
    const auto id = modelId(request, request.params.value(QStringLiteral("id")), &refusal);
    if (!id)
        return refusal;
    if (!QFileInfo(service.library().folderOf(*id)).isDir())
        return notFound(request, *id);
    if (!service.library().remove(*id))
        return ApiReply::error(500,
                               request
                                   .tr(QStringLiteral("无法删除模型文件夹：%1"),
                                       QStringLiteral("Cannot delete the model folder: %1"))
                                   .arg(service.library().folderOf(*id)));
    return ApiReply::ok(actionResult(
        request.tr(QStringLiteral("已删除模型：%1"), QStringLiteral("Model deleted: %1"))
            .arg(*id)));
}

bool isInside(const QString &path, const QString &root)
{
    const QString canonicalRoot = QFileInfo(root).canonicalFilePath();
    return !canonicalRoot.isEmpty()
        && (path == canonicalRoot || path.startsWith(canonicalRoot + u'/'));
}

ApiReply openFolder(BackendService &service, const ApiRequest &request)
{
    ApiReply refusal;
    const auto body = objectBody(request, &refusal);
    if (!body)
        return refusal;
    const auto path = requiredText(request, *body, QStringLiteral("path"), &refusal);
    if (!path)
        return refusal;
    const QFileInfo info(QDir::fromNativeSeparators(*path));
    const QString canonical = info.canonicalFilePath();
    if (!info.isAbsolute() || canonical.isEmpty() || !info.isDir())
        return ApiReply::error(
            404,
            request.tr(QStringLiteral("文件夹不存在：%1"), QStringLiteral("No such folder: %1"))
                .arg(*path));
    // Only our own folders: this route must not become a way to open anything on disk.
    if (!isInside(canonical, service.home().modelRoot())
        && !isInside(canonical, service.home().modelDataRoot()))
        return ApiReply::error(
            403,
            request.tr(
                QStringLiteral("只能打开模型或数据目录中的文件夹"),
                QStringLiteral("Only folders inside the model or data folder can be opened")));
    QString error;
    if (!service.launcher().open(canonical, &error))
        return ApiReply::error(500,
                               request
                                   .tr(QStringLiteral("无法打开文件夹：%1"),
                                       QStringLiteral("Cannot open the folder: %1"))
                                   .arg(error));
    return ApiReply::ok(
        actionResult(request.tr(QStringLiteral("已打开文件夹"), QStringLiteral("Folder opened"))));
}

ApiReply openUrl(BackendService &service, const ApiRequest &request)
{
    ApiReply refusal;
    const auto body = objectBody(request, &refusal);
    if (!body)
        return refusal;
    const auto text = requiredText(request, *body, QStringLiteral("url"), &refusal);
    if (!text)
        return refusal;
    const QUrl url(*text, QUrl::StrictMode);
    if (!url.isValid() || (url.scheme() != u"http" && url.scheme() != u"https")
        || url.host().isEmpty())
        return ApiReply::error(
            400,
            request.tr(QStringLiteral("只能打开 http 或 https 链接"),
                       QStringLiteral("Only http and https links can be opened")));
    QString error;
    if (!service.launcher().open(url.toString(QUrl::FullyEncoded), &error))
        return ApiReply::error(
            500,
            request
                .tr(QStringLiteral("无法打开链接：%1"), QStringLiteral("Cannot open the link: %1"))
                .arg(error));
    return ApiReply::ok(actionResult(
        request.tr(QStringLiteral("已在浏览器中打开"), QStringLiteral("Opened in the browser"))));
}

} // namespace

void registerModelRoutes(ApiRouter &router, BackendService &service)
{
    BackendService *s = &service;
    router.add("GET", QStringLiteral("/api/models"),
               [s](ApiRequest r) { return listModels(s, std::move(r)); });
    router.add("GET", QStringLiteral("/api/models/revision"),
               sync([s](const ApiRequest &) { return libraryRevision(*s); }));
    router.addRaw("GET", QStringLiteral("/api/models/{id}/preview"),
                  [s](ApiRequest r) { return preview(s, std::move(r)); });
    router.add("POST", QStringLiteral("/api/models/{id}/launch"),
               sync([s](const ApiRequest &r) { return launch(*s, r); }));
    router.add("DELETE", QStringLiteral("/api/models/{id}"),
               sync([s](const ApiRequest &r) { return removeModel(*s, r); }));
    router.add("POST", QStringLiteral("/api/shell/open-folder"),
               sync([s](const ApiRequest &r) { return openFolder(*s, r); }));
    router.add("POST", QStringLiteral("/api/shell/open-url"),
               sync([s](const ApiRequest &r) { return openUrl(*s, r); }));
}

} // namespace orvy::backend
