#pragma once

// Shared by the files that implement OrvyApi (transport, discovery and
// operations); not part of the client's interface.

#include <QByteArray>
#include <QNetworkAccessManager>
#include <QPointer>
#include <QString>

#include <optional>

namespace orvy::api_detail {

inline const QByteArray kSessionHeader = QByteArrayLiteral("X-ORVY-UI-Token");
inline const QByteArray kUserHeader = QByteArrayLiteral("X-User-Token");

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
