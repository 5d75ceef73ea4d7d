/*
 * Keeps a list of routes as pattern segments and finds the one that answers a method and path.
 * Patterns are split when registered, the request path when matched, and the two are compared
 * segment by segment while placeholder values are collected. The result carries the handler to
 * call, wrapped in the lock check where the route asks for it and a check is set.
 */
#include "http/api_router.h"

#include <QUrl>

namespace orvy::backend {

namespace {

// The lock is checked when the whole request is in, right before its handler.
QCoro::Task<ApiReply> runLocked(LockCheck check, ApiHandler handler, ApiRequest request)
{
    // A refusal ends the request here, before the handler is called. The parameters are values, so
    // they live in the coroutine across its suspensions.
    if (std::optional<ApiReply> refusal = check(request))
        co_return *refusal;
    co_return co_await handler(std::move(request));
}

} // namespace

void ApiRouter::add(const QByteArray &method, const QString &pattern, ApiHandler handler)
{
    add(method, pattern, std::move(handler), RouteAccess::Open);
}

void ApiRouter::add(const QByteArray &method, const QString &pattern, ApiHandler handler,
                    RouteAccess access)
{
    m_routes.append(
        { method, pattern.split(u'/', Qt::SkipEmptyParts), std::move(handler), {}, access });
}

void ApiRouter::addRaw(const QByteArray &method, const QString &pattern, RawHandler handler)
{
    // Access stays at its default, Open; the lock check wraps JSON handlers only.
    m_routes.append({ method, pattern.split(u'/', Qt::SkipEmptyParts), {}, std::move(handler) });
}

QStringList ApiRouter::splitPath(const QString &encodedPath)
{
    // Keep empty segments: "/api/models//etc" must not match "/api/models/{id}".
    QStringList parts = encodedPath.split(u'/');
    // The leading slash yields an empty first segment, and one trailing slash an empty last one:
    // "/api/models/" becomes "api", "models".
    if (!parts.isEmpty() && parts.first().isEmpty())
        parts.removeFirst();
    if (parts.size() > 1 && parts.last().isEmpty())
        parts.removeLast();
    for (QString &part : parts)
        part = QUrl::fromPercentEncoding(part.toUtf8());
    return parts;
}

// A literal match returns an empty map, which is distinct from nullopt, meaning no match.
std::optional<QHash<QString, QString>> ApiRouter::matchSegments(const QStringList &pattern,
                                                                const QStringList &path)
{
    if (pattern.size() != path.size())
        return std::nullopt;
    QHash<QString, QString> params;
    for (qsizetype i = 0; i < pattern.size(); ++i) {
        const QString &p = pattern.at(i);
        if (p.startsWith(u'{') && p.endsWith(u'}')) {
            if (path.at(i).isEmpty())
                return std::nullopt;
            params.insert(p.mid(1, p.size() - 2), path.at(i));
        } else if (p != path.at(i)) {
            return std::nullopt;
        }
    }
    return params;
}

ApiRouter::Outcome ApiRouter::match(const QByteArray &method, const QString &encodedPath,
                                    Match &out) const
{
    const QStringList path = splitPath(encodedPath);
    // Remembers that some pattern fitted under another method, which separates WrongMethod from
    // NoSuchPath.
    bool pathKnown = false;
    // Literal routes win over placeholders ("/api/download/jobs" before "/api/download/{id}").
    for (int pass = 0; pass < 2; ++pass) {
        for (const Route &route : m_routes) {
            // A brace anywhere puts the route in the second pass. Within a pass the route
            // registered first wins, and a literal route with the wrong method does not keep a
            // placeholder route from matching.
            const bool literal = !route.segments.join(u'/').contains(u'{');
            if ((pass == 0) != literal)
                continue;
            auto params = matchSegments(route.segments, path);
            if (!params)
                continue;
            pathKnown = true;
            if (route.method != method)
                continue;
            out.json = route.json;
            if (route.access == RouteAccess::TeacherLocked && m_lockCheck) {
                // Captures copies, so the handler handed out depends on neither the router nor its
                // route list.
                out.json = [check = m_lockCheck, handler = route.json](ApiRequest request) {
                    return runLocked(check, handler, std::move(request));
                };
            }
            out.raw = route.raw;
            out.tokenInQuery = bool(route.raw);
            out.params = *params;
            return Outcome::Found;
        }
    }
    return pathKnown ? Outcome::WrongMethod : Outcome::NoSuchPath;
}

// Asks as a GET, so a path whose raw route is registered under another method gives false.
bool ApiRouter::tokenInQueryAllowed(const QString &encodedPath) const
{
    Match m;
    return match("GET", encodedPath, m) == Outcome::Found && m.tokenInQuery;
}

} // namespace orvy::backend
