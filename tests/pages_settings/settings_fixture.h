/*
 * Runs the settings code against an HTTP server inside the test process, which holds one settings
 * record in memory. Backend points the environment at that server, clears the API's process-wide
 * state and then creates the controller, in that order, so the controller meets a finished setup.
 * A GET answers the stored record and a POST changes it, so a later reload sees earlier saves.
 * Tests steer the answers through stored, saveReply and replyDelay, and read back what was sent
 * through saves() and requestsTo().
 */
#pragma once

#include "core/api/api_client.h"
#include "core/shell_controller.h"
#include "support/scoped_env.h"
#include "support/scripted_http_server.h"
#include "support/task_runner.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QList>

#include <chrono>
#include <memory>

namespace orvy {

namespace SettingsTest {

// A whole settings record as the backend sends it, with `changes` laid over.
inline QJsonObject settingsJson(const QJsonObject &changes = {})
{
    // The download limit, contrast and display size are left out on purpose to note: a test that
    // does not add them sees how the page behaves when the record lacks these keys.
    QJsonObject json {
        { "language", "zh-CN" },
        { "theme", "dark" },
        { "renderFps", 120 },
        { "memoryMb", 2048 },
        { "memoryAuto", true },
        { "autoUpdateOnStartup", true },
        { "updateRepository", "file:///srv/orvy-updates" },
        { "memoryBudgetMb", 2048 },
        { "memoryUsageText", "2048 MB / 15872 MB" },
        { "modelRoot", "/home/teacher/.ORVY/model" },
        { "dataRoot", "/home/teacher/.ORVY/model-data" },
        { "version", "1.4.2" },
        { "platform", "linux-x64" },
        { "sources",
          QJsonArray { QJsonObject { { "id", "samples" },
                                     { "name", "Sample models" },
                                     { "url", "file:///opt/orvy/samples" },
                                     { "enabled", true } },
                       QJsonObject { { "id", "mirror" },
                                     { "name", "School mirror" },
                                     { "url", "https://models.example.school/orvy/root" },
                                     { "enabled", false } } } },
        { "languages",
          QJsonArray { QJsonObject { { "code", "zh-CN" }, { "label", "简体中文" } },
                       QJsonObject { { "code", "en" }, { "label", "English" } } } },
    };
    // insert() replaces a key that exists and adds one that does not: { "renderFps", 48 } turns
    // 120 into 48, while "downloadLimitKBps" becomes a new member. Only the top level is merged,
    // so a changed "sources" replaces the whole array.
    for (auto it = changes.begin(); it != changes.end(); ++it)
        json.insert(it.key(), it.value());
    return json;
}

// The message travels in the JSON body next to the error status; tests expect this same text as
// the page's notice.
inline OrvyTest::ScriptedReply failing(int status, const QString &message)
{
    return OrvyTest::ScriptedReply::json(QJsonObject { { "message", message } }, status);
}

// A scripted backend that keeps one settings record: GET answers it, POST lays
// the patch over it and answers the result (or `saveReply` when one is set),
// and a controller that has started up against it.
struct Backend
{
    explicit Backend(const QJsonObject &changes = {}, bool startUp = true)
        : stored(settingsJson(changes))
    {
        // Listening comes first, since the address put into the environment below belongs to the
        // running server.
        server.listen();
        baseUrlEnv
            = std::make_unique<OrvyTest::ScopedEnv>("ORVY_UI_BASE_URL", server.baseUrl().toUtf8());
        OrvyApi::resetProcessState();
        server.on(
            "GET", "/api/health",
            OrvyTest::ScriptedReply::json(QJsonObject { { "ok", true }, { "uiAvailable", true } }));
        // The record is read at each request, so a test may assign stored at any time and the next
        // GET answers the new one.
        server.on("GET", "/api/settings",
                  [this](const OrvyTest::ScriptedRequest &) { return reply(stored); });
        server.on("POST", "/api/settings", [this](const OrvyTest::ScriptedRequest &request) {
            // A fixed reply leaves stored untouched: after a refused save, a reload still brings
            // the old values.
            if (saveReply)
                return *saveReply;
            const QJsonObject patch = QJsonDocument::fromJson(request.body).object();
            for (auto it = patch.begin(); it != patch.end(); ++it)
                stored.insert(it.key(), it.value());
            return reply(stored);
        });
        controller = std::make_unique<ShellController>();
        // With startUp false the controller stays without a record, and the test can replace
        // routes before it runs bootstrap() itself.
        if (startUp)
            OrvyTest::runTask(controller->bootstrap());
    }

    OrvyTest::ScriptedReply reply(const QJsonObject &json) const
    {
        OrvyTest::ScriptedReply out = OrvyTest::ScriptedReply::json(json);
        // The delay is read when the request arrives, so it can be set after construction. It
        // covers the two settings routes only; a saveReply carries its own delay.
        out.delay = replyDelay;
        return out;
    }

    // The bodies of every settings save, in order.
    QList<QJsonObject> saves() const
    {
        QList<QJsonObject> out;
        for (const auto &request : server.requests()) {
            if (request.method == "POST" && request.path == "/api/settings")
                out << QJsonDocument::fromJson(request.body).object();
        }
        return out;
    }

    // Counts exact matches of method and path since the server's request list was last cleared,
    // start-up requests included if it never was.
    int requestsTo(const QByteArray &method, const QByteArray &path) const
    {
        int count = 0;
        for (const auto &request : server.requests()) {
            if (request.method == method && request.path == path)
                ++count;
        }
        return count;
    }

    OrvyTest::ScopedEnv tokenEnv { "ORVY_UI_TOKEN", QByteArray("test-token") };
    OrvyTest::ScopedEnv portEnv { "ORVY_UI_PORT", std::nullopt };
    OrvyTest::ScopedEnv homeEnv { "ORVY_UI_HOME", QByteArray("/nonexistent-orvy-home") };
    // A pointer, because the address is known only in the constructor's body.
    std::unique_ptr<OrvyTest::ScopedEnv> baseUrlEnv;
    // The settings handlers capture this, so a Backend must stay where it was built.
    OrvyTest::ScriptedHttpServer server;
    QJsonObject stored;
    std::optional<OrvyTest::ScriptedReply> saveReply;
    std::chrono::milliseconds replyDelay { 0 };
    // Declared last and so destroyed first, before the server it talks to and the environment it
    // was started with.
    std::unique_ptr<ShellController> controller;
};

} // namespace SettingsTest

} // namespace orvy
