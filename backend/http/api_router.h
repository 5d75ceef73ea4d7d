#pragma once

#include "http/api_types.h"

#include <QList>
#include <QStringList>

#include <optional>

namespace orvy::backend {

// Who may call a route, declared once where the route is registered.
enum class RouteAccess {
    Open,
    // Changes how the room is set up (settings, models, downloads, lessons):
    // while a teacher PIN is set, only a request that carries a valid unlock
    // token reaches the handler.
    TeacherLocked
};

// Decides whether a request may reach a TeacherLocked route: nothing when it
// may, else the refusal to send.
using LockCheck = std::function<std::optional<ApiReply>(const ApiRequest &)>;

// Matches a method and a decoded path against the registered patterns. It knows
// nothing of sockets, so the HTTP library can change without touching the routes.
class ApiRouter final : public ApiRoutes
{
public:
    struct Match
    {
        ApiHandler json;
        RawHandler raw;
        bool tokenInQuery = false;
        QHash<QString, QString> params;
    };
    enum class Outcome { Found, NoSuchPath, WrongMethod };

    void add(const QByteArray &method, const QString &pattern, ApiHandler handler) override;
    void add(const QByteArray &method, const QString &pattern, ApiHandler handler,
             RouteAccess access);
    // Guards every TeacherLocked route; without one they are open.
    void setLockCheck(LockCheck check) { m_lockCheck = std::move(check); }
    // A route whose reply is raw bytes; its token may come in the query (an image
    // loader cannot send headers).
    void addRaw(const QByteArray &method, const QString &pattern, RawHandler handler);

    // encodedPath is the path as sent, still percent-encoded: it is split into
    // segments first and each segment decoded afterwards, so "%2F" stays inside
    // its segment and can never add one.
    Outcome match(const QByteArray &method, const QString &encodedPath, Match &out) const;
    bool tokenInQueryAllowed(const QString &encodedPath) const;

private:
    struct Route
    {
        QByteArray method;
        QStringList segments;
        ApiHandler json;
        RawHandler raw;
        RouteAccess access = RouteAccess::Open;
    };
    static std::optional<QHash<QString, QString>> matchSegments(const QStringList &pattern,
                                                                const QStringList &path);
    static QStringList splitPath(const QString &encodedPath);
    QList<Route> m_routes;
    LockCheck m_lockCheck;
};

} // namespace orvy::backend
