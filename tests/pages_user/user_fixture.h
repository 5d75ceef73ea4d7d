#pragma once

#include "core/api/api_client.h"
#include "core/pages/custom_color_prompt.h"
#include "core/shell_controller.h"
#include "support/fake_one_shot_timer.h"
#include "support/scoped_env.h"
#include "support/scripted_http_server.h"

#include <QJsonObject>
#include <QList>
#include <QString>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

namespace orvy {

namespace UserTest {

// A user as the backend reports it (snake_case members); `extra` overrides.
inline QJsonObject userJson(const QString &name, int points, const QJsonObject &extra = {})
{
    QJsonObject user { { "username", name },  { "points", points },    { "consecutive_days", 3 },
                       { "cycle_day", 3 },    { "cycle_days", 30 },    { "today_signed", false },
                       { "next_reward", 12 }, { "refund_seconds", 0 }, { "last_sign_in", "" },
                       { "theme_paid", 0 } };
    for (auto it = extra.begin(); it != extra.end(); ++it)
        user.insert(it.key(), it.value());
    return user;
}

inline OrvyTest::ScriptedReply failing(int status, const QString &message)
{
    return OrvyTest::ScriptedReply::json(QJsonObject { { "message", message } }, status);
}

// Answers the colour question at once with a preset answer and counts it.
class FakeColorPrompt final : public CustomColorPrompt
{
public:
    struct Record
    {
        std::optional<QString> answer;
        QStringList initialTexts;
    };

    explicit FakeColorPrompt(Record *record)
        : m_record(record)
    {
    }

    QCoro::Task<std::optional<QString>> ask(QString initialText) override
    {
        m_record->initialTexts << initialText;
        return answer(m_record->answer);
    }

private:
    static QCoro::Task<std::optional<QString>> answer(std::optional<QString> colour)
    {
        co_return colour;
    }
    Record *m_record;
};

// A scripted backend and a controller whose client talks to it, from a clean
// process state (no user token).
struct Backend
{
    Backend()
    {
        server.listen();
        baseUrlEnv
            = std::make_unique<OrvyTest::ScopedEnv>("ORVY_UI_BASE_URL", server.baseUrl().toUtf8());
        OrvyApi::resetProcessState();
        controller = std::make_unique<ShellController>();
    }

    OrvyTest::ScopedEnv tokenEnv { "ORVY_UI_TOKEN", QByteArray("test-token") };
    OrvyTest::ScopedEnv portEnv { "ORVY_UI_PORT", std::nullopt };
    OrvyTest::ScopedEnv homeEnv { "ORVY_UI_HOME", QByteArray("/nonexistent-orvy-home") };
    std::unique_ptr<OrvyTest::ScopedEnv> baseUrlEnv;
    OrvyTest::ScriptedHttpServer server;
    std::unique_ptr<ShellController> controller;

    // "METHOD /path" of every request, in the order they arrived.
    QStringList calls() const
    {
        QStringList out;
        for (const auto &request : server.requests())
            out << QString::fromLatin1(request.method + ' ' + request.path);
        return out;
    }
    int requestsTo(const QByteArray &method, const QByteArray &path) const
    {
        return int(calls().count(QString::fromLatin1(method + ' ' + path)));
    }
    // The body of the last request to `path`.
    QByteArray lastBody(const QByteArray &path) const
    {
        const auto &requests = server.requests();
        for (auto it = requests.crbegin(); it != requests.crend(); ++it) {
            if (it->path == path)
                return it->body;
        }
        return {};
    }
};

} // namespace UserTest

} // namespace orvy
