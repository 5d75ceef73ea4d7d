#pragma once

#include "http/api_types.h"

#include <QList>
#include <QStringList>

#include <optional>

namespace orvy::backend {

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
    };
    static std::optional<QHash<QString, QString>> matchSegments(const QStringList &pattern,
                                                                const QStringList &path);
    static QStringList splitPath(const QString &encodedPath);
    QList<Route> m_routes;
};

} // namespace orvy::backend
