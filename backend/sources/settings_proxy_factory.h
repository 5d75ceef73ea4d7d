#pragma once

#include "settings/settings_store.h"

#include <QNetworkProxyFactory>

namespace orvy::backend {

// Picks the proxy for each request the backend makes to a source: the one the
// "proxy" setting names, for every request, when it names one; otherwise what
// the system says, as Qt reads it: http_proxy, https_proxy and no_proxy from
// the environment, else the desktop's proxy settings. Asked afresh for each
// request, so a changed setting applies to the next one.
//
// Unlike Qt's default, which never sends a loopback address through a proxy,
// the environment is followed as written (as curl and wget do): no_proxy is
// where a user exempts hosts, loopback ones included.
class SettingsProxyFactory : public QNetworkProxyFactory
{
public:
    explicit SettingsProxyFactory(const SettingsStore &settings);

    QList<QNetworkProxy> queryProxy(const QNetworkProxyQuery &query) override;

private:
    const SettingsStore &m_settings;
};

} // namespace orvy::backend
