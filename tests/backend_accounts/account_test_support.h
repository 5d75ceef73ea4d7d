/*
 * Stands in for the server in account tests. Handlers handed to add() are kept in a table under
 * their method and path, and a test looks them up there. start() builds a request and returns the
 * running task, so several can be under way at once; call() does the same but blocks until the
 * reply is there. For a body that start() would not produce, handler() is paired with
 * rawRequest().
 */
#pragma once

#include "accounts/account_routes.h"
#include "captcha_answer.h"

#include <QHash>
#include <QJsonDocument>
#include <QJsonObject>

#include <qcoro/qcorotask.h>

namespace orvy::backend {

// Keeps the handlers the accounts register so a test can call them with
// requests it builds itself.
class RecordingRoutes final : public ApiRoutes
{
public:
    void add(const QByteArray &method, const QString &pattern, ApiHandler handler) override
    {
        // The key reads like "GET /api/user/me". The pattern is matched literally, and adding the
        // same pair again replaces the earlier handler.
        m_handlers.insert(method + ' ' + pattern.toUtf8(), std::move(handler));
    }

    bool has(const QByteArray &method, const QString &path) const
    {
        return m_handlers.contains(method + ' ' + path.toUtf8());
    }

    // Starts a request; the task finishes when the handler has answered.
    QCoro::Task<ApiReply> start(const QByteArray &method, const QString &path,
                                const QJsonObject &body = {}, const QByteArray &userToken = {},
                                const QString &language = QStringLiteral("zh-CN"))
    {
        ApiRequest request;
        request.method = method;
        request.path = path;
        request.language = language;
        if (method == "POST")
            request.body = QJsonDocument(body).toJson(QJsonDocument::Compact);
        // A null token leaves the header out; an empty but non-null one would still be sent.
        if (!userToken.isNull())
            request.headers.insert("x-user-token", userToken);
        return m_handlers.value(method + ' ' + path.toUtf8())(std::move(request));
    }

    ApiRequest rawRequest(const QByteArray &method, const QString &path,
                          const QByteArray &body) const
    {
        ApiRequest request;
        request.method = method;
        request.path = path;
        request.language = QStringLiteral("en");
        request.body = body;
        return request;
    }

    ApiHandler handler(const QByteArray &method, const QString &path) const
    {
        return m_handlers.value(method + ' ' + path.toUtf8());
    }

    ApiReply call(const QByteArray &method, const QString &path, const QJsonObject &body = {},
                  const QByteArray &userToken = {},
                  const QString &language = QStringLiteral("zh-CN"))
    {
        return QCoro::waitFor(start(method, path, body, userToken, language));
    }

private:
    QHash<QByteArray, ApiHandler> m_handlers;
};

} // namespace orvy::backend
