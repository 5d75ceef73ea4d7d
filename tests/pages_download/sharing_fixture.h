/*
 * Stands in for the dialogs of the download page, so a test can answer them without a window, and
 * builds replies about sources found nearby. Each fake notes the question in a Record owned by the
 * test and finishes at once with the answer stored there.
 */
#pragma once

#include "core/pages/source_prompts.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QStringList>

#include <optional>

namespace orvy {

// Answers for the download page's folder and model questions, given by the
// test, and the questions as they were asked.
namespace SharingTest {

class FakeFolderPrompt final : public FolderPrompt
{
public:
    struct Record
    {
        std::optional<QString> answer;
        QStringList titles;
    };

    // The record is borrowed and has to outlive the prompt; the test can change the answer between
    // questions.
    explicit FakeFolderPrompt(Record *record)
        : m_record(record)
    {
    }

    QCoro::Task<std::optional<QString>> chooseFolder(QString title) override
    {
        m_record->titles << title;
        return answer(m_record->answer);
    }

private:
    // Taken by value so that the coroutine keeps its own copy, whatever happens to the record
    // later.
    static QCoro::Task<std::optional<QString>> answer(std::optional<QString> folder)
    {
        co_return folder;
    }
    Record *m_record;
};

class FakeModelPickPrompt final : public ModelPickPrompt
{
public:
    struct Record
    {
        // Nothing: the user cancels. Else the ids ticked.
        std::optional<QStringList> answer;
        QList<Question> questions;
    };

    explicit FakeModelPickPrompt(Record *record)
        : m_record(record)
    {
    }

    QCoro::Task<std::optional<QStringList>> pick(Question question) override
    {
        m_record->questions << question;
        return answer(m_record->answer);
    }

private:
    static QCoro::Task<std::optional<QStringList>> answer(std::optional<QStringList> ids)
    {
        co_return ids;
    }
    Record *m_record;
};

// An unavailable reply also carries a message; an available one has no such key.
inline QJsonObject nearbyJson(bool available, const QJsonArray &sources = {})
{
    QJsonObject o { { "available", available }, { "sources", sources } };
    if (!available)
        o.insert("message", "Discovery on this network is unavailable");
    return o;
}

inline QJsonObject nearbySource(const QString &name, const QString &url)
{
    return QJsonObject { { "name", name }, { "url", url }, { "version", "1.0.0" } };
}

} // namespace SharingTest

} // namespace orvy
