// The teacher lock's operations of OrvyApi, and the unlock they leave behind.
#include "core/api/api_client.h"
#include "core/api/api_client_private.h"

namespace orvy {

using namespace api_detail;

QCoro::Task<TeacherStatus> OrvyApi::teacherStatus()
{
    return sendForRecord<TeacherStatus>(latin1("GET"), latin1("/api/teacher"), {});
}

QCoro::Task<QString> OrvyApi::setTeacherPin(QString pin, std::optional<QString> currentPin)
{
    OrderedJsonObject body;
    body.insert(latin1("pin"), pin);
    if (currentPin)
        body.insert(latin1("currentPin"), *currentPin);
    auto request = sendForObject(latin1("PUT"), latin1("/api/teacher/pin"), { .body = body });
    const QJsonObject reply = co_await request;
    // The backend ends every unlock made with the old PIN.
    m_teacherUnlock.forget();
    co_return OrvyJson::text(reply, latin1("message"));
}

QCoro::Task<QString> OrvyApi::removeTeacherPin()
{
    auto request = sendForObject(latin1("DELETE"), latin1("/api/teacher/pin"), {});
    const QJsonObject reply = co_await request;
    m_teacherUnlock.forget();
    co_return OrvyJson::text(reply, latin1("message"));
}

QCoro::Task<void> OrvyApi::unlockTeacher(QString pin)
{
    OrderedJsonObject body;
    body.insert(latin1("pin"), pin);
    auto request = sendForRecord<TeacherUnlockGrant>(latin1("POST"), latin1("/api/teacher/unlock"),
                                                     { .body = body });
    const TeacherUnlockGrant grant = co_await request;
    if (grant.token.isEmpty())
        throw OrvyFormatError(latin1("后端回复格式错误：缺少解锁令牌"));
    m_teacherUnlock.accept(grant.token, std::chrono::seconds(grant.expiresInSeconds));
}

} // namespace orvy
