#pragma once

#include <QNetworkProxy>
#include <QString>

#include <optional>

namespace orvy::backend {

// The "proxy" setting: empty to follow the environment (http_proxy, https_proxy,
// no_proxy) and the desktop's settings, or the address of the one proxy every
// read of a source goes through: "http://host:port" or "socks5://host:port",
// with "user:password@" when the proxy asks for them.
namespace ProxySetting {

// The proxy the text names; std::nullopt for an empty text and for one that
// is not such an address (isValid() tells which).
std::optional<QNetworkProxy> parse(const QString &text);
bool isValid(const QString &text);

} // namespace ProxySetting

} // namespace orvy::backend
