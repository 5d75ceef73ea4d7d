/*
 * Tests a request in a fixed order, Host, token, then body size, and returns the reply for the
 * first test that fails. HttpFront calls check() twice: from begin(), while the body is still
 * empty, and from finish() with the whole body. The token is the only state and check() does not
 * change it.
 */
#include "http/request_gate.h"

#include <QHostAddress>

#include <sodium.h>

namespace orvy::backend {

RequestGate::RequestGate(QByteArray sessionToken)
    : m_token(std::move(sessionToken))
{
}

bool RequestGate::isLoopbackHost(const QByteArray &hostHeader)
{
    QByteArray host = hostHeader.trimmed().toLower();
    if (host.startsWith('[')) {
        const qsizetype end = host.indexOf(']');
        if (end < 0)
            return false;
        const QByteArray rest = host.mid(end + 1);
        if (!rest.isEmpty() && !rest.startsWith(':'))
            return false;
        // For "[::1]:8080" end is 4, so three characters from index 1 leave "::1".
        host = host.mid(1, end - 1);
    } else if (const qsizetype colon = host.indexOf(':'); colon >= 0) {
        host = host.left(colon);
    }
    if (host == "localhost")
        return true;
    const QHostAddress address(QString::fromLatin1(host));
    return !address.isNull() && address.isLoopback();
}

bool RequestGate::sameSecret(const QByteArray &a, const QByteArray &b)
{
    // sodium_memcmp compares equal lengths only, and an empty token must match nothing, not even
    // another empty one.
    if (a.size() != b.size() || a.isEmpty())
        return false;
    return sodium_memcmp(a.constData(), b.constData(), size_t(a.size())) == 0;
}

std::optional<ApiReply> RequestGate::check(const ApiRequest &request,
                                           bool tokenInQueryAllowed) const
{
    if (!isLoopbackHost(request.header("host")))
        return ApiReply::error(
            403,
            request.tr(
                QStringLiteral("拒绝访问：请求的主机名不是本机回环地址"),
                QStringLiteral("Forbidden: the request's Host is not the loopback address")));
    QByteArray presented = request.header("x-orvy-ui-token");
    // The query counts only when the header is empty, so a wrong header token is not rescued by a
    // right one there.
    if (presented.isEmpty() && tokenInQueryAllowed)
        presented
            = request.query.queryItemValue(QStringLiteral("X-ORVY-UI-Token"), QUrl::FullyDecoded)
                  .toUtf8();
    if (!sameSecret(presented, m_token))
        return ApiReply::error(
            401,
            request.tr(QStringLiteral("会话令牌缺失或无效"),
                       QStringLiteral("The session token is missing or invalid")));
    if (request.body.size() > kMaxBodyBytes)
        return ApiReply::error(
            413,
            request.tr(QStringLiteral("请求内容过大（上限 64 KiB）"),
                       QStringLiteral("The request body is too large (limit 64 KiB)")));
    return std::nullopt;
}

} // namespace orvy::backend
