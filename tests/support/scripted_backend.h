#pragma once

#include "core/api/api_client.h"
#include "core/shell_controller.h"
#include "support/scoped_env.h"
#include "support/scripted_http_server.h"

#include <memory>

namespace orvy {

namespace OrvyTest {

// A scripted backend and a shell controller whose client talks to it, for the
// tests of a page's state and view. The environment points discovery at the
// server only, with a fixed token, for the life of the object. Needs orvy_core.
struct ScriptedBackend
{
    ScriptedBackend()
    {
        server.listen();
        baseUrlEnv = std::make_unique<ScopedEnv>("ORVY_UI_BASE_URL", server.baseUrl().toUtf8());
        OrvyApi::resetProcessState();
        controller = std::make_unique<ShellController>();
    }

    ScopedEnv tokenEnv { "ORVY_UI_TOKEN", QByteArray("test-token") };
    ScopedEnv portEnv { "ORVY_UI_PORT", std::nullopt };
    ScopedEnv homeEnv { "ORVY_UI_HOME", QByteArray("/nonexistent-orvy-home") };
    std::unique_ptr<ScopedEnv> baseUrlEnv;
    ScriptedHttpServer server;
    std::unique_ptr<ShellController> controller;

    int requestsTo(const QByteArray &method, const QByteArray &path) const
    {
        int count = 0;
        for (const auto &request : server.requests()) {
            if (request.method == method && request.path == path)
                ++count;
        }
        return count;
    }
};

} // namespace OrvyTest

} // namespace orvy
