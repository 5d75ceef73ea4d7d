#include "http/http_front.h"

#include <QHttpServerRequest>
#include <QHttpServerResponder>
#include <QJsonArray>
#include <QJsonDocument>

namespace orvy::backend {

namespace {

QByteArray methodName(QHttpServerRequest::Method method)
{
    switch (method) {
    case QHttpServerRequest::Method::Get:
        return "GET";
    case QHttpServerRequest::Method::Post:
        return "POST";
    case QHttpServerRequest::Method::Delete:
        return "DELETE";
    case QHttpServerRequest::Method::Put:
        return "PUT";
    case QHttpServerRequest::Method::Head:
        return "HEAD";
    case QHttpServerRequest::Method::Options:
        return "OPTIONS";
    case QHttpServerRequest::Method::Patch:
        return "PATCH";
    default:
        return "UNKNOWN";
    }
}

} // namespace

HttpFront::HttpFront(const ApiRouter &router, const RequestGate &gate,
                     std::function<QString()> replyLanguage, QObject *parent)
    : QAbstractHttpServer(parent)
    , m_router(router)
    , m_gate(gate)
    , m_replyLanguage(std::move(replyLanguage))
{
}

quint16 HttpFront::listenOnLoopback(quint16 port)
{
    return listen(QHostAddress::LocalHost, port);
}

bool HttpFront::handleRequest(const QHttpServerRequest &request, QTcpSocket *socket)
{
    ApiRequest api;
    api.method = methodName(request.method());
    api.path = request.url().path();
    api.query = request.query();
    for (const auto &[name, value] : request.headers())
        api.headers.insert(name.toLower(), value);
    api.body = request.body();
    api.language = m_replyLanguage();
    const QString encodedPath = request.url().path(QUrl::FullyEncoded);
    auto responder = std::make_shared<QHttpServerResponder>(makeResponder(request, socket));
    serve(std::move(api), encodedPath, std::move(responder), QPointer<QTcpSocket>(socket));
    return true;
}

void HttpFront::missingHandler(const QHttpServerRequest &, QTcpSocket *)
{
    // handleRequest answers every request itself.
}

QCoro::Task<> HttpFront::serve(ApiRequest request, QString encodedPath, ResponderPtr responder,
                               QPointer<QTcpSocket> socket)
{
    if (!request.path.startsWith(QStringLiteral("/api/"))) {
        writeJson(ApiReply::error(404,
                                  request.tr(QStringLiteral("没有这个接口"),
                                             QStringLiteral("No such endpoint"))),
                  *responder);
        co_return;
    }
    if (auto refusal = m_gate.check(request, m_router.tokenInQueryAllowed(encodedPath))) {
        writeJson(*refusal, *responder);
        co_return;
    }
    ApiRouter::Match match;
    switch (m_router.match(request.method, encodedPath, match)) {
    case ApiRouter::Outcome::NoSuchPath:
        writeJson(ApiReply::error(404,
                                  request.tr(QStringLiteral("没有这个接口"),
                                             QStringLiteral("No such endpoint"))),
                  *responder);
        co_return;
    case ApiRouter::Outcome::WrongMethod:
        writeJson(ApiReply::error(
                      405,
                      request.tr(QStringLiteral("此接口不支持该请求方法"),
                                 QStringLiteral("This endpoint does not accept that method"))),
                  *responder);
        co_return;
    case ApiRouter::Outcome::Found:
        break;
    }
    request.params = match.params;
    // The socket may go away while a long route (a download, an update check) runs;
    // the reply is then dropped instead of written into a closed connection.
    try {
        if (match.raw) {
            RawReply reply = co_await match.raw(std::move(request));
            if (socket)
                writeRaw(reply, *responder);
        } else {
            ApiReply reply = co_await match.json(std::move(request));
            if (socket)
                writeJson(reply, *responder);
        }
    } catch (const std::exception &error) {
        if (socket)
            writeJson(ApiReply::error(500, QString::fromUtf8(error.what())), *responder);
    }
}

void HttpFront::writeJson(const ApiReply &reply, QHttpServerResponder &responder)
{
    QJsonDocument document;
    if (reply.body.isArray())
        document = QJsonDocument(reply.body.toArray());
    else
        document = QJsonDocument(reply.body.toObject());
    responder.write(document.toJson(QJsonDocument::Compact),
                    { { "Content-Type", "application/json" }, { "Cache-Control", "no-store" } },
                    static_cast<QHttpServerResponder::StatusCode>(reply.status));
}

void HttpFront::writeRaw(const RawReply &reply, QHttpServerResponder &responder)
{
    responder.write(reply.body,
                    { { "Content-Type", reply.contentType }, { "Cache-Control", "no-store" } },
                    static_cast<QHttpServerResponder::StatusCode>(reply.status));
}

} // namespace orvy::backend
