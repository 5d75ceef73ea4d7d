#pragma once

#include <QByteArray>
#include <QHash>
#include <QJsonObject>
#include <QJsonValue>
#include <QString>
#include <QUrlQuery>

#include <functional>

#include <qcoro/qcorotask.h>

namespace orvy::backend {

// One request to an /api/ route, already authenticated and size-checked.
struct ApiRequest
{
    QByteArray method; // "GET", "POST", "DELETE"
    QString path; // decoded path, e.g. "/api/models/earth-rotation/launch"
    QHash<QString, QString>
        params; // named segments of the route pattern, e.g. {"id": "earth-rotation"}
    QUrlQuery query;
    QHash<QByteArray, QByteArray> headers; // names in lower case
    QByteArray body;
    QString language; // "zh-CN" or "en": the language replies' messages are written in

    QByteArray header(const QByteArray &lowerCaseName) const
    {
        return headers.value(lowerCaseName);
    }
    // A text in the request's language.
    QString tr(const QString &zh, const QString &en) const { return language == u"en" ? en : zh; }
};

// The answer to one request: a status and a JSON body.
struct ApiReply
{
    int status = 200;
    QJsonValue body;

    static ApiReply ok(QJsonValue body) { return { 200, std::move(body) }; }
    // A failure with a JSON {"message": ...} body, which the launcher shows verbatim.
    static ApiReply error(int status, const QString &message)
    {
        return { status, QJsonObject { { QStringLiteral("message"), message } } };
    }
};

using ApiHandler = std::function<QCoro::Task<ApiReply>(ApiRequest)>;

// Where features register their routes. A pattern is a path whose segments
// may be "{name}" placeholders, e.g. "/api/download/{id}/cancel"; a placeholder
// matches one non-empty segment.
class ApiRoutes
{
public:
    virtual ~ApiRoutes() = default;
    virtual void add(const QByteArray &method, const QString &pattern, ApiHandler handler) = 0;
};

} // namespace orvy::backend
