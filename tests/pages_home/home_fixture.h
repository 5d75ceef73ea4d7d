/*
 * Supplies page tests with model data in the backend's JSON form, error replies and a confirmation
 * prompt that needs no user. The JSON builders feed a scripted server's replies, while the prompt
 * shares a record with the test, which sets the answer before the call and reads the questions
 * after it.
 */
#pragma once

#include "core/pages/confirm_prompt.h"
#include "support/scripted_backend.h"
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
    // The two sizes agree: 120 * 1024 = 122880.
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

// Keeps the order of the ids and names each model by its id in capitals; no ids give an empty
// array, a library with nothing installed.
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
    // Belongs to the test and must outlive the prompt, which keeps only a pointer to it.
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
        // Noted before the answer is given, so declined questions are counted too.
        m_record->questions << question;
        return answer(m_record->answer);
    }

private:
    // Takes the answer by value, so the coroutine needs neither the prompt nor the record once it
    // has started.
    static QCoro::Task<bool> answer(bool yes) { co_return yes; }
    Record *m_record;
};

// A scripted backend and a controller whose client talks to it.
using Backend = OrvyTest::ScriptedBackend;

} // namespace HomeTest

} // namespace orvy
