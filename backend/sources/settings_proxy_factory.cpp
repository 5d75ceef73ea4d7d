/*
 * Answers each query from the current settings: a proxy that ProxySetting::parse() accepts is the
 * sole answer, otherwise Qt's system lookup decides.
 */
#include "sources/settings_proxy_factory.h"

#include "settings/proxy_setting.h"

namespace orvy::backend {

SettingsProxyFactory::SettingsProxyFactory(const SettingsStore &settings)
    : m_settings(settings)
{
}

QList<QNetworkProxy> SettingsProxyFactory::queryProxy(const QNetworkProxyQuery &query)
{
    if (const auto chosen = ProxySetting::parse(m_settings.current().proxy))
        return { *chosen };
    return systemProxyForQuery(query);
}

} // namespace orvy::backend
