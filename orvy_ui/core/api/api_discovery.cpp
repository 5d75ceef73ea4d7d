// The discovery half of OrvyApi: where the backend listens, the session
// token that opens it, and finding both again after the backend went away.
#include "core/api/api_client.h"
#include "core/api/api_client_private.h"

#include <QUrl>
#include <QUrlQuery>

namespace orvy {

using namespace api_detail;

QString OrvyApi::defaultBaseUrl()
{
    return OrvyEndpointDiscovery::defaultBaseUrl();
}

bool OrvyApi::hasSessionToken()
{
    return sessionToken().has_value();
}

std::optional<QString> OrvyApi::userToken()
{
    return state().userToken;
}

QStringList OrvyApi::candidateRoots()
{
    return OrvyEndpointDiscovery::candidateRoots();
}

std::optional<OrvyEndpoint> OrvyApi::readEndpointFile(bool refresh)
{
    return OrvyEndpointDiscovery::readEndpointFile(refresh);
}

std::optional<QString> OrvyApi::readSessionToken()
{
    const QString fromEnvironment = qEnvironmentVariable("ORVY_UI_TOKEN");
    if (!fromEnvironment.isEmpty())
        return fromEnvironment;
    if (const auto endpoint = readEndpointFile())
        return endpoint->token;
    return std::nullopt;
}

std::optional<QString> OrvyApi::sessionToken()
{
    auto &s = state();
    if (!s.sessionTokenRead) {
        s.sessionToken = readSessionToken();
        s.sessionTokenRead = true;
    }
    return s.sessionToken;
}

bool OrvyApi::rediscover()
{
    // The token first: its first computation may scan and fill the cache, and
    // the old endpoint must be what that scan found, not an empty cache.
    const std::optional<QString> oldToken = sessionToken();
    const auto cached = OrvyEndpointDiscovery::cachedEndpoint();
    const std::optional<QString> oldEndpointUrl
        = cached ? std::optional(cached->url) : std::nullopt;

    const auto fresh = readEndpointFile(true);
    auto &s = state();
    // A token in the file wins over ORVY_UI_TOKEN: the backend that wrote it
    // is the one that answers now.
    if (fresh && fresh->token && fresh->token != s.sessionToken)
        s.sessionToken = fresh->token;

    QString newBaseUrl;
    if (const auto fromEnvironment = OrvyEndpointDiscovery::environmentBaseUrl())
        newBaseUrl = *fromEnvironment;
    else if (fresh)
        newBaseUrl = fresh->url;
    else
        newBaseUrl = OrvyEndpointDiscovery::defaultUrl();

    if (newBaseUrl != m_baseUrl) {
        m_baseUrl = newBaseUrl;
        return true;
    }
    const std::optional<QString> newEndpointUrl = fresh ? std::optional(fresh->url) : std::nullopt;
    if (oldEndpointUrl != newEndpointUrl)
        return true;
    return s.sessionToken != oldToken;
}

QString OrvyApi::previewUrl(const ModelInfo &model) const
{
    const auto token = sessionToken();
    if (!token)
        return m_baseUrl + model.previewUrl;
    QUrl url(m_baseUrl + model.previewUrl);
    QUrlQuery query(url);
    const QString name = QString::fromLatin1(kSessionHeader);
    query.removeAllQueryItems(name);
    query.addQueryItem(name, QString::fromLatin1(QUrl::toPercentEncoding(*token)));
    url.setQuery(query);
    return url.toString(QUrl::FullyEncoded);
}

void OrvyApi::resetProcessState()
{
    OrvyEndpointDiscovery::clearCache();
    auto &s = state();
    s.sessionTokenRead = false;
    s.sessionToken.reset();
    s.userToken.reset();
}

} // namespace orvy
