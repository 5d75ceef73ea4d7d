#pragma once

#include "http/api_types.h"

#include <QJsonObject>

#include <optional>

namespace orvy::backend {

namespace RouteHelpers {

// The body as a JSON object, or the 400 reply that says what is wrong with it.
std::optional<QJsonObject> objectBody(const ApiRequest &request, ApiReply *refusal);
// A string member that must be present and non-empty.
std::optional<QString> requiredText(const ApiRequest &request, const QJsonObject &body,
                                    const QString &name, ApiReply *refusal);
// A model id from the path or the body, or a 400 reply when it cannot be one.
std::optional<QString> modelId(const ApiRequest &request, const QString &candidate,
                               ApiReply *refusal);

QJsonObject actionResult(const QString &message);
// For a route that resumes after the service has stopped (nobody reads it).
ApiReply shuttingDown(const ApiRequest &request);

} // namespace RouteHelpers

namespace RouteHelpers {

// Most routes finish at once; this wraps such a function as a route handler.
using SyncHandler = std::function<ApiReply(const ApiRequest &)>;
ApiHandler sync(SyncHandler handler);

} // namespace RouteHelpers

} // namespace orvy::backend
