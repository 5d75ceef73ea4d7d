#pragma once

#include "core/api/api_client.h"
#include "core/pages/confirm_prompt.h"
#include "core/shell_controller.h"
#include "support/scoped_env.h"
#include "support/scripted_http_server.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QStringList>

#include <memory>

namespace orvy {

namespace HomeTest {

// One installed model as the backend lists it.
inline QJsonObject modelJson(const QString &id, const QString &name, const QStringList &tags = {},
                             bool hasPreview = false)
{
    return QJsonObject { { "id", id },
                         { "name", name },
                         { "description", name + " description" },
                         { "version", "1.0.0" },
                         { "author", "Brisvel" },
                         { "sizeText", "120 KB" },
                         { "sizeBytes", 122880 },
                         { "tags", QJsonArray::fromStringList(tags) },
                         { "hasPreview", hasPreview },
                         { "previewUrl", "/api/models/" + id + "/preview" },
                         { "directory", "/models/" + id },
                         { "dataDirectory", "/data/" + id } };
}

inline QJsonArray modelList(const QStringList &ids)
{
    QJsonArray list;
    for (const QString &id : ids)
        list.append(modelJson(id, id.toUpper()));
    return list;
}

inline OrvyTest::ScriptedReply failing(int status, const QString &message)
{
    return OrvyTest::ScriptedReply::json(QJsonObject { { "message", message } }, status);
}

// Answers every question at once with a preset answer and keeps the questions.
class FakePrompt final : public orvy::ConfirmPrompt
{
public:
    struct Record
    {
        bool answer = true;
        QList<Question> questions;
    };

    explicit FakePrompt(Record *record)
        : m_record(record)
    {
    }

    QCoro::Task<bool> ask(Question question) override
    {
        m_record->questions << question;
        return answer(m_record->answer);
    }

private:
    static QCoro::Task<bool> answer(bool yes) { co_return yes; }
    Record *m_record;
};

// A scripted backend and a controller whose client talks to it.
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

} // namespace HomeTest

} // namespace orvy
