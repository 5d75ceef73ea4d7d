/*
 * Builds the JSON that about page tests feed to a scripted server. The record and contributor
 * helpers return plain objects, so a contributor can be nested in a record, while the other two
 * return replies ready to be registered on the server.
 */
#pragma once

#include "support/scripted_http_server.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QString>

namespace orvy {

namespace AboutTest {

// An about record as the backend sends it, with `contributors` as given.
inline QJsonObject
aboutJson(const QJsonArray &contributors = {}, const QString &version = QStringLiteral("1.4.2"),
          const QString &repository = QStringLiteral("https://git.example.org/school/orvy"))
{
    return QJsonObject { { "appName", "Brisvel ORVY" },   { "version", version },
                         { "platform", "Linux x86_64" },  { "repository", repository },
                         { "sourceLanguage", "C++" },     { "frontend", "Qt 6" },
                         { "contributors", contributors } };
}

inline QJsonObject contributorJson(const QString &name, int contributions,
                                   const QString &avatarUrl = {})
{
    QJsonObject contributor { { "name", name }, { "contributions", contributions } };
    // The key is left out, not sent as an empty string, so a test can tell a contributor without a
    // picture from one with an address.
    if (!avatarUrl.isEmpty())
        contributor.insert("avatarUrl", avatarUrl);
    return contributor;
}

inline OrvyTest::ScriptedReply redownloadReply(const QString &state, const QString &version,
                                               const QString &message)
{
    // The state is passed through unchecked, so a test can send values such as "ready" or an empty
    // one. The steps are fixed filler.
    return OrvyTest::ScriptedReply::json(QJsonObject { { "state", state },
                                                       { "version", version },
                                                       { "message", message },
                                                       { "steps", QJsonArray { "one", "two" } } });
}

inline OrvyTest::ScriptedReply failing(int status, const QString &message)
{
    return OrvyTest::ScriptedReply::json(QJsonObject { { "message", message } }, status);
}

} // namespace AboutTest

} // namespace orvy
