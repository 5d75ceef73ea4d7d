#include "settings/proxy_setting.h"

#include <QUrl>

namespace orvy::backend::ProxySetting {

std::optional<QNetworkProxy> parse(const QString &text)
{
    const QUrl url(text.trimmed(), QUrl::StrictMode);
    if (!url.isValid() || url.host().isEmpty() || url.port() <= 0)
        return std::nullopt;
    // Nothing but the proxy's address: a path or query would mean the text is
    // something else, such as a PAC file's address.
    if (!url.path().isEmpty() && url.path() != u"/")
        return std::nullopt;
    if (url.hasQuery() || url.hasFragment())
        return std::nullopt;
    QNetworkProxy::ProxyType type;
    if (url.scheme() == u"http")
        type = QNetworkProxy::HttpProxy;
    else if (url.scheme() == u"socks5")
        type = QNetworkProxy::Socks5Proxy;
    else
        return std::nullopt;
    return QNetworkProxy(type, url.host(), quint16(url.port()), url.userName(), url.password());
}

bool isValid(const QString &text)
{
    return text.trimmed().isEmpty() || parse(text).has_value();
}

} // namespace orvy::backend::ProxySetting
