#pragma once

// Shared by the files that implement OrvyApi (transport, discovery and
// operations); not part of the client's interface.

#include "core/api/api_client.h"

#include <QByteArray>
#include <QNetworkAccessManager>
#include <QPointer>
#include <QString>

#include <optional>

namespace orvy::api_detail {

inline const QByteArray kSessionHeader = QByteArrayLiteral("X-ORVY-UI-Token");
inline const QByteArray kUserHeader = QByteArrayLiteral("X-User-Token");
inline const QByteArray kTeacherHeader = QByteArrayLiteral("X-ORVY-Teacher-Token");

// The client's process-wide state. Only the user-interface thread touches it.
struct ProcessState
{
    bool sessionTokenRead = false;
    std::optional<QString> sessionToken;
    std::optional<QString> userToken;
    QPointer<QNetworkAccessManager> client;
};

ProcessState &state();

// QStringLiteral cannot appear in a co_await expression with g++ 12, so the
// coroutines build their texts with this.
inline QString latin1(const char *text)
{
    return QString::fromLatin1(text);
}

} // namespace orvy::api_detail

namespace orvy {

// The operations' shared steps, here so that every file of operations uses them.
// g++ 12 may destroy a temporary of a co_await expression twice (the request
// body was freed while Qt still sent it). So every coroutine below first binds
// the task it waits for to a name and awaits only that name.

template<typename Record>
QCoro::Task<Record> OrvyApi::sendForRecord(QString method, QString path, OrvySendOptions options)
{
    auto request = send(std::move(method), std::move(path), std::move(options));
    const OrvyJson::Reply reply = co_await request;
    co_return Record::fromJson(OrvyJson::requireObject(reply));
}

template<typename Record> QCoro::Task<QList<Record>> OrvyApi::sendForList(QString path)
{
    auto request = send(api_detail::latin1("GET"), std::move(path));
    const OrvyJson::Reply reply = co_await request;
    QList<Record> records;
    for (const QJsonObject &element : OrvyJson::asList(reply))
        records.append(Record::fromJson(element));
    co_return records;
}

} // namespace orvy
