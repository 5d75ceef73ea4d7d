/*
 * Builds the JSON that a scripted server returns to the download page. Small builders make one
 * source, model or job from an id, deriving names and addresses from it so a test can predict what
 * is shown, and the index and catalogue helpers put them together. A test calls scriptCatalogue()
 * for the usual starting point and can script single routes again for its own case.
 */
#pragma once

#include "pages_home/home_fixture.h"
#include "support/scripted_http_server.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QStringList>

namespace orvy {

// Records as the backend sends them to the download page. The scripted backend
// and controller themselves are the home page's (HomeTest::Backend): both
// pages talk to the same client.
namespace DownloadTest {

inline QJsonObject sourceJson(const QString &id, bool enabled)
{
    return QJsonObject { { "id", id },
                         { "name", id.toUpper() + " source" },
                         { "url", "https://" + id + ".example/models" },
                         { "enabled", enabled },
                         { "host", id + ".example" },
                         { "builtIn", false } };
}

// The two sizes have to agree: 120 * 1024 = 122880.
inline QJsonObject remoteJson(const QString &id, bool installed = false)
{
    return QJsonObject { { "id", id },
                         { "name", id.toUpper() },
                         { "description", id + " description" },
                         { "version", "1.2.0" },
                         { "sizeText", "120 KB" },
                         { "sizeBytes", 122880 },
                         { "installed", installed } };
}

// Models made here are not installed; a test that needs an installed one puts remoteJson(id, true)
// in the list itself.
inline QJsonObject indexJson(const QStringList &ids, bool fromCache = false)
{
    QJsonArray models;
    for (const QString &id : ids)
        models.append(remoteJson(id));
    return QJsonObject { { "fromCache", fromCache }, { "models", models } };
}

// canRetry follows from the state and isDone from the active flag, so the caller has to pass a
// pair that fits: "Failed" with active true would be running and open to retry at once.
inline QJsonObject jobJson(const QString &id, const QString &modelId, const QString &state,
                           bool active, double progress = 0)
{
    return QJsonObject { { "id", id },
                         { "modelId", modelId },
                         { "name", modelId.toUpper() },
                         { "version", "1.2.0" },
                         { "state", state },
                         { "progress", progress },
                         { "statusText", state },
                         { "detailText", "" },
                         { "isActive", active },
                         { "canRetry", state == "Failed" || state == "Canceled" },
                         { "isDone", !active } };
}

// The jobs travel as a bare array, unlike the models, which indexJson wraps in an object.
inline OrvyTest::ScriptedReply jobsReply(const QJsonArray &jobs)
{
    return OrvyTest::ScriptedReply::json(jobs);
}

// A backend with one enabled source "a" offering models m1 and m2, and no jobs.
inline void scriptCatalogue(OrvyTest::ScriptedHttpServer &server)
{
    server.on("GET", "/api/sources",
              OrvyTest::ScriptedReply::json(QJsonArray { sourceJson("a", true) }));
    server.on("GET", "/api/remote/models",
              OrvyTest::ScriptedReply::json(indexJson({ "m1", "m2" })));
    server.on("GET", "/api/download/jobs", OrvyTest::ScriptedReply::json(QJsonArray {}));
}

} // namespace DownloadTest

} // namespace orvy
