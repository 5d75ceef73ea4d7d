#pragma once

#include "core/api/api_client.h"

namespace orvy {

// The backend client's discovery and transport steps, for tests only: they
// check each step (where the endpoint file is looked for, which headers go
// out, how a URL is made, one raw request) without going through an operation.
// The program never includes this header.
class OrvyApiTestAccess
{
public:
    static QStringList candidateRoots() { return OrvyApi::candidateRoots(); }
    static std::optional<OrvyEndpoint> readEndpointFile(bool refresh = false)
    {
        return OrvyApi::readEndpointFile(refresh);
    }
    static std::optional<QString> readSessionToken() { return OrvyApi::readSessionToken(); }
    static std::optional<QString> sessionToken() { return OrvyApi::sessionToken(); }
    static OrvyHeaders authHeaders() { return OrvyApi::authHeaders(); }
    static QUrl uri(const OrvyApi &api, const QString &path,
                    const std::optional<OrvyQuery> &query = std::nullopt)
    {
        return api.uri(path, query);
    }
    static QCoro::Task<OrvyJson::Reply> send(OrvyApi &api, QString method, QString path,
                                             OrvySendOptions options = {})
    {
        return api.send(std::move(method), std::move(path), std::move(options));
    }
};

} // namespace orvy
