#include "routes/routes.h"

#include "routes/route_helpers.h"
#include "service/backend_service.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QMimeDatabase>
#include <QPointer>
#include <QUrlQuery>

#include <qcoro/qcorofuture.h>
#include <qcoro/qcorosignal.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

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
// With ?after=N the reply waits until the count differs from N, so a launcher
// hears of a change the moment it happens and asks nothing while nothing
// changes. The wait has no time limit: a suspended connection never times
// out, and one whose launcher went away is finished by the next change.
QCoro::Task<ApiReply> libraryRevision(QPointer<BackendService> service, ApiRequest request)
{
    bool waits = false;
    const int after = request.query.queryItemValue(QStringLiteral("after")).toInt(&waits);
    while (waits && service && !service->stopped() && service->library().revision() == after)
        co_await qCoro(&service->library().changes(), &LibraryChanges::changed);
    if (!service || service->stopped())
        co_return shuttingDown(request);
    co_return ApiReply::ok(
        QJsonObject { { QStringLiteral("revision"), service->library().revision() } });
}

QCoro::Task<ApiReply> listModels(QPointer<BackendService> service, ApiRequest request)
{
    // A new home is still receiving its first models: the first look at the
    // library waits for them (local files, a moment) rather than showing it empty.
    // (Awaited only while pending: a finished future would still cost a turn
    // of the event loop.)
    if (QFuture<void> firstModels = service->startupCheck().firstModels();
        !firstModels.isFinished()) {
        co_await firstModels;
        // The wait ends for good when the service stops; it may be gone by now.
        if (!service || service->stopped())
            co_return shuttingDown(request);
    }
    QJsonArray out;
    for (const Manifest &m : service->library().installed())
        out.append(service->library().describe(m, request.language));
    co_return ApiReply::ok(out);
}

// The preview opened for the front to send from its descriptor. O_NONBLOCK
// keeps a FIFO put in place of the picture from holding up the event loop at
// open(); anything but a regular file is refused before a byte is read.
std::shared_ptr<ReplyFile> openPreview(const QString &path)
{
    if (path.isEmpty())
        return nullptr;
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return nullptr;
    struct stat status
    {
    };
    if (::fstat(fd, &status) != 0 || !S_ISREG(status.st_mode)) {
        ::close(fd);
        return nullptr;
    }
    return std::make_shared<ReplyFile>(fd, qint64(status.st_size));
}

// The type from the name, with the first bytes to settle a name that says nothing.
QByteArray previewType(const QString &path, const ReplyFile &file)
{
    QByteArray head(512, Qt::Uninitialized);
    const ssize_t got = ::pread(file.descriptor(), head.data(), size_t(head.size()), 0);
    head.truncate(got > 0 ? qsizetype(got) : 0);
    return QMimeDatabase().mimeTypeForFileNameAndData(path, head).name().toLatin1();
}

QCoro::Task<RawReply> preview(BackendService *service, ApiRequest request)
{
    const QString id = request.params.value(QStringLiteral("id"));
    const auto manifest = service->library().find(id);
    const QString path = manifest ? service->library().previewFile(*manifest) : QString();
    const std::shared_ptr<ReplyFile> file = openPreview(path);
    if (!file)
        co_return RawReply { 404, "text/plain; charset=utf-8", "no preview", nullptr };
    co_return RawReply::ofFile(previewType(path, *file), file);
}

// How a model is shown, from the launch request's body. `presentOn`: full
// screen on that screen, a screen's name as the launcher's toolkit gives it.
// `presenterKeys`: a step of a lesson, the path of the launcher's local socket
// that takes the presenter's keys back (common/presenter_channel.h). An
// empty body (an ordinary launch) asks for neither.
struct LaunchOptions
{
    QString presentOn;
    QString presenterKeys;
};

// A name in the body, empty when absent; null (and the 400 reply) when it is
// not a screen's name or, with `isPath`, an absolute path short enough for a
// local socket.
std::optional<QString> optionalName(const ApiRequest &request, const QJsonObject &body,
                                    const QString &key, bool isPath, const QString &zh,
                                    const QString &en, ApiReply *refusal)
{
    const QJsonValue value = body.value(key);
    if (value.isUndefined())
        return QString();
    const QString text = value.toString();
    const bool fits = isPath ? text.startsWith(u'/') && text.size() <= 107
                             : !text.isEmpty() && text.size() <= 200;
    if (!value.isString() || !fits) {
        *refusal = ApiReply::error(400, request.tr(zh, en));
        return std::nullopt;
    }
    return text;
}

std::optional<LaunchOptions> launchOptions(const ApiRequest &request, ApiReply *refusal)
{
    if (request.body.trimmed().isEmpty())
        return LaunchOptions {};
    const auto body = objectBody(request, refusal);
    if (!body)
        return std::nullopt;
    const auto screen
        = optionalName(request, *body, QStringLiteral("presentOn"), false,
                       QStringLiteral("presentOn 必须是屏幕名称"),
                       QStringLiteral("presentOn must be the name of a screen"), refusal);
    if (!screen)
        return std::nullopt;
    const auto keys
        = optionalName(request, *body, QStringLiteral("presenterKeys"), true,
                       QStringLiteral("presenterKeys 必须是本地套接字的路径"),
                       QStringLiteral("presenterKeys must be the path of a local socket"), refusal);
    if (!keys)
        return std::nullopt;
    return LaunchOptions { *screen, *keys };
}

QCoro::Task<ApiReply> launch(QPointer<BackendService> service, ApiRequest request)
{
    ApiReply refusal;
    const auto id = modelId(request, request.params.value(QStringLiteral("id")), &refusal);
    if (!id)
        co_return refusal;
    const auto options = launchOptions(request, &refusal);
    if (!options)
        co_return refusal;
    const auto manifest = service->library().find(*id);
    if (!manifest)
        co_return notFound(request, *id);
    QString why;
    if (!service->launcher().canShowModels(request.language, &why))
        co_return ApiReply::error(503, why);

    const QString folder = QFileInfo(service->library().folderOf(*id)).canonicalFilePath();
    const QFileInfo entry(service->library().folderOf(*id) + u'/' + manifest->entry);
    // The entry must really lie in the model's folder, links included.
    if (!entry.isFile() || !entry.canonicalFilePath().startsWith(folder + u'/'))
        co_return ApiReply::error(409,
                                  request
                                      .tr(QStringLiteral("模型缺少入口页面：%1"),
                                          QStringLiteral("The model's entry page is missing: %1"))
                                      .arg(manifest->entry));
    const int fps = service->settings().current().renderFps;
    const int budget = service->modelMemoryBudgetMb();
    QUrl url = QUrl::fromLocalFile(entry.canonicalFilePath());
    QUrlQuery query;
    query.addQueryItem(QStringLiteral("fps"), QString::number(fps));
    query.addQueryItem(QStringLiteral("memoryMb"), QString::number(budget));
    query.addQueryItem(QStringLiteral("lang"), request.language);
    url.setQuery(query);
    const QString title = manifest->displayName(request.language);
    const QString address = url.toString(QUrl::FullyEncoded);
    const QString started
        = request.tr(QStringLiteral("已启动模型：%1"), QStringLiteral("Model started: %1"))
              .arg(title);

    const int uiScale = service->settings().current().uiScale;
    // A model window program that is already up and waiting shows it soonest.
    // It waits at the display size it was started for, as an ordinary window:
    // presenting and a lesson's window start a program of their own.
    if (options->presentOn.isEmpty() && options->presenterKeys.isEmpty()) {
        const WarmModelHost::Fit fit { budget, uiScale };
        auto handing = service->warmModelHost().show(title, address, fit);
        const bool shown = co_await handing;
        if (!service || service->stopped())
            co_return shuttingDown(request);
        service->warmModelHost().keepReady(fit);
        if (shown)
            co_return ApiReply::ok(actionResult(started));
    }

    QStringList arguments {
        QStringLiteral("--title"),      title,
        QStringLiteral("--fps"),        QString::number(fps),
        QStringLiteral("--memory-mb"),  QString::number(budget),
        QStringLiteral("--lang"),       request.language,
        QStringLiteral("--model-root"), folder,
        QStringLiteral("--ui-scale"),   QString::number(uiScale),
    };
    if (!options->presentOn.isEmpty())
        arguments << QStringLiteral("--present-on") << options->presentOn;
    if (!options->presenterKeys.isEmpty())
        arguments << QStringLiteral("--presenter-keys") << options->presenterKeys;
    arguments << address;
    QString error;
    if (!service->launcher().startModelHost(arguments, &error))
        co_return ApiReply::error(500,
                                  request
                                      .tr(QStringLiteral("无法启动模型窗口：%1"),
                                          QStringLiteral("Cannot start the model window: %1"))
                                      .arg(error));
    co_return ApiReply::ok(actionResult(started));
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

QCoro::Task<ApiReply> openFolder(BackendService *service, ApiRequest request)
{
    ApiReply refusal;
    const auto body = objectBody(request, &refusal);
    if (!body)
        co_return refusal;
    const auto path = requiredText(request, *body, QStringLiteral("path"), &refusal);
    if (!path)
        co_return refusal;
    const QFileInfo info(QDir::fromNativeSeparators(*path));
    const QString canonical = info.canonicalFilePath();
    if (!info.isAbsolute() || canonical.isEmpty() || !info.isDir())
        co_return ApiReply::error(
            404,
            request.tr(QStringLiteral("文件夹不存在：%1"), QStringLiteral("No such folder: %1"))
                .arg(*path));
    // Only our own folders: this route must not become a way to open anything on disk.
    if (!isInside(canonical, service->home().modelRoot())
        && !isInside(canonical, service->home().modelDataRoot()))
        co_return ApiReply::error(
            403,
            request.tr(
                QStringLiteral("只能打开模型或数据目录中的文件夹"),
                QStringLiteral("Only folders inside the model or data folder can be opened")));
    const OpenOutcome outcome = co_await service->launcher().open(canonical);
    if (!outcome.opened())
        co_return ApiReply::error(500,
                                  request
                                      .tr(QStringLiteral("无法打开文件夹：%1"),
                                          QStringLiteral("Cannot open the folder: %1"))
                                      .arg(outcome.reason(request.language)));
    co_return ApiReply::ok(
        actionResult(request.tr(QStringLiteral("已打开文件夹"), QStringLiteral("Folder opened"))));
}

QCoro::Task<ApiReply> openUrl(BackendService *service, ApiRequest request)
{
    ApiReply refusal;
    const auto body = objectBody(request, &refusal);
    if (!body)
        co_return refusal;
    const auto text = requiredText(request, *body, QStringLiteral("url"), &refusal);
    if (!text)
        co_return refusal;
    const QUrl url(*text, QUrl::StrictMode);
    if (!url.isValid() || (url.scheme() != u"http" && url.scheme() != u"https")
        || url.host().isEmpty())
        co_return ApiReply::error(
            400,
            request.tr(QStringLiteral("只能打开 http 或 https 链接"),
                       QStringLiteral("Only http and https links can be opened")));
    const OpenOutcome outcome = co_await service->launcher().open(url.toString(QUrl::FullyEncoded));
    if (!outcome.opened())
        co_return ApiReply::error(
            500,
            request
                .tr(QStringLiteral("无法打开链接：%1"), QStringLiteral("Cannot open the link: %1"))
                .arg(outcome.reason(request.language)));
    co_return ApiReply::ok(actionResult(
        request.tr(QStringLiteral("已在浏览器中打开"), QStringLiteral("Opened in the browser"))));
}

} // namespace

void registerModelRoutes(ApiRouter &router, BackendService &service)
{
    BackendService *s = &service;
    router.add("GET", QStringLiteral("/api/models"),
               [s](ApiRequest r) { return listModels(QPointer(s), std::move(r)); });
    router.add("GET", QStringLiteral("/api/models/revision"),
               [s](ApiRequest r) { return libraryRevision(QPointer(s), std::move(r)); });
    router.addRaw("GET", QStringLiteral("/api/models/{id}/preview"),
                  [s](ApiRequest r) { return preview(s, std::move(r)); });
    router.add("POST", QStringLiteral("/api/models/{id}/launch"),
               [s](ApiRequest r) { return launch(QPointer(s), std::move(r)); });
    router.add("DELETE", QStringLiteral("/api/models/{id}"),
               sync([s](const ApiRequest &r) { return removeModel(*s, r); }),
               RouteAccess::TeacherLocked);
    router.add("POST", QStringLiteral("/api/shell/open-folder"),
               [s](ApiRequest r) { return openFolder(s, std::move(r)); });
    router.add("POST", QStringLiteral("/api/shell/open-url"),
               [s](ApiRequest r) { return openUrl(s, std::move(r)); });
}

} // namespace orvy::backend
