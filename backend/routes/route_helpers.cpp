/*
 * Checks request input for the route handlers and builds the replies they share. A check returns
 * its value on success; on bad input it returns an empty optional and writes a finished 400 reply
 * through refusal, so the caller only tests the result and returns that reply. The refusal pointer
 * must therefore be valid, and what it points to is untouched on success. The sync wrapper lets a
 * plain function serve where the router expects a coroutine.
 */
#include "routes/route_helpers.h"

#include "models/manifest.h"

#include <QJsonDocument>

namespace orvy::backend {

namespace RouteHelpers {

std::optional<QJsonObject> objectBody(const ApiRequest &request, ApiReply *refusal)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(request.body, &error);
    // An empty body is a parse error too, so a route whose body is optional has to test for that
    // before calling, as launchOptions does.
    if (error.error != QJsonParseError::NoError) {
        *refusal = ApiReply::error(400,
                                   request
                                       .tr(QStringLiteral("请求内容不是有效的 JSON：%1"),
                                           QStringLiteral("The request body is not valid JSON: %1"))
                                       .arg(error.errorString()));
        return std::nullopt;
    }
    // Valid JSON can still be an array: [1] gets past the parser and is refused here.
    if (!document.isObject()) {
        *refusal
            = ApiReply::error(400,
                              request.tr(QStringLiteral("请求内容必须是 JSON 对象"),
                                         QStringLiteral("The request body must be a JSON object")));
        return std::nullopt;
    }
    return document.object();
}

std::optional<QString> requiredText(const ApiRequest &request, const QJsonObject &body,
                                    const QString &name, ApiReply *refusal)
{
    const QJsonValue value = body.value(name);
    // An absent member reads as undefined, so it is refused just like a number or null. Nothing is
    // trimmed: a text of spaces alone passes.
    if (!value.isString() || value.toString().isEmpty()) {
        *refusal = ApiReply::error(400,
                                   request
                                       .tr(QStringLiteral("缺少文本字段 \"%1\""),
                                           QStringLiteral("The text member \"%1\" is missing"))
                                       .arg(name));
        return std::nullopt;
    }
    return value.toString();
}

std::optional<QString> modelId(const ApiRequest &request, const QString &candidate,
                               ApiReply *refusal)
{
    if (!isValidModelId(candidate)) {
        *refusal = ApiReply::error(
            400,
            request.tr(QStringLiteral("无效的模型标识：%1"), QStringLiteral("Invalid model id: %1"))
                .arg(candidate));
        return std::nullopt;
    }
    return candidate;
}

QJsonObject actionResult(const QString &message)
{
    return QJsonObject { { QStringLiteral("ok"), true }, { QStringLiteral("message"), message } };
}

ApiReply shuttingDown(const ApiRequest &request)
{
    return ApiReply::error(503,
                           request.tr(QStringLiteral("后台服务正在关闭"),
                                      QStringLiteral("The backend is shutting down")));
}

} // namespace RouteHelpers

namespace RouteHelpers {

namespace {
// Both parameters are taken by value so that the coroutine frame owns them; references could
// dangle once the calling lambda has returned.
QCoro::Task<ApiReply> runSync(SyncHandler handler, ApiRequest request)
{
    co_return handler(request);
}
} // namespace

ApiHandler sync(SyncHandler handler)
{
    // The handler is copied into each call, not moved, because one registered route answers many
    // requests.
    return [handler](ApiRequest request) { return runSync(handler, std::move(request)); };
}

} // namespace RouteHelpers

} // namespace orvy::backend
