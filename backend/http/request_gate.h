#pragma once

#include "http/api_types.h"

#include <optional>

namespace orvy::backend {

// Decides whether a request may reach a route at all: the Host must name the
// loopback address (a web page cannot reach us through a rebound DNS name), the
// session token must match, and the body must stay small.
class RequestGate
{
public:
    static constexpr qsizetype kMaxBodyBytes = 64 * 1024;

    explicit RequestGate(QByteArray sessionToken);

    // Returns the refusal to send, or nothing when the request may pass.
    std::optional<ApiReply> check(const ApiRequest &request, bool tokenInQueryAllowed) const;

    static bool isLoopbackHost(const QByteArray &hostHeader);
    static bool sameSecret(const QByteArray &a, const QByteArray &b);

private:
    QByteArray m_token;
};

} // namespace orvy::backend
