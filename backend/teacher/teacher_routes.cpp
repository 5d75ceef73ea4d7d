/*
 * Connects the HTTP routes to TeacherLock. The handlers only check the shape of the JSON body and
 * pass plain strings on; whether a PIN is right is decided in the lock. Registration also hands
 * the router the lock's refusal as its check for locked routes.
 */
#include "teacher/teacher_routes.h"

#include "http/api_router.h"
#include "routes/route_helpers.h"
#include "teacher/teacher_lock.h"

namespace orvy::backend {

using namespace RouteHelpers;

namespace {

ApiReply badPin(const ApiRequest &request, const QString &name)
{
    return ApiReply::error(400,
                           request
                               .tr(QStringLiteral("\"%1\" 必须是由数字组成的文本"),
                                   QStringLiteral("\"%1\" must be a text of digits"))
                               .arg(name));
}

// The request is taken by value because the coroutine can outlive the call that started it.
QCoro::Task<ApiReply> setPin(TeacherLock *lock, ApiRequest request)
{
    ApiReply refusal;
    const auto body = objectBody(request, &refusal);
    if (!body)
        co_return refusal;
    // Refusing unknown members makes a slip such as "currentPIN" show up by name, rather than as a
    // missing current PIN.
    for (auto it = body->begin(); it != body->end(); ++it) {
        if (it.key() != u"pin" && it.key() != u"currentPin")
            co_return ApiReply::error(
                400,
                request
                    .tr(QStringLiteral("未知字段 \"%1\""), QStringLiteral("Unknown member \"%1\""))
                    .arg(it.key()));
    }
    const QJsonValue pin = body->value(QStringLiteral("pin"));
    // Numbers are refused, since JSON numbers cannot begin with extra zeros and a PIN like 0042
    // survives only as text.
    if (!pin.isString())
        co_return badPin(request, QStringLiteral("pin"));
    std::optional<QString> currentPin;
    const QJsonValue current = body->value(QStringLiteral("currentPin"));
    // Absent and null both mean that no current PIN was given; the lock decides whether one is
    // needed.
    if (!current.isUndefined() && !current.isNull()) {
        if (!current.isString())
            co_return badPin(request, QStringLiteral("currentPin"));
        currentPin = current.toString();
    }
    co_return co_await lock->setPin(pin.toString(), currentPin, request.language);
}

QCoro::Task<ApiReply> unlock(TeacherLock *lock, ApiRequest request)
{
    ApiReply refusal;
    const auto body = objectBody(request, &refusal);
    if (!body)
        co_return refusal;
    const QJsonValue pin = body->value(QStringLiteral("pin"));
    if (!pin.isString())
        co_return badPin(request, QStringLiteral("pin"));
    co_return co_await lock->unlock(pin.toString(), request.language);
}

} // namespace

void registerTeacherRoutes(ApiRouter &router, TeacherLock &lock)
{
    // The lambdas stay in the router after this function returns, so each holds its own copy of
    // the pointer.
    TeacherLock *l = &lock;
    router.setLockCheck([l](const ApiRequest &request) { return l->refusal(request); });
    router.add("GET", QStringLiteral("/api/teacher"),
               sync([l](const ApiRequest &r) { return l->status(r); }));
    // Open: changing the PIN needs the current one, which is checked (and
    // throttled) like an unlock.
    router.add("PUT", QStringLiteral("/api/teacher/pin"),
               [l](ApiRequest r) { return setPin(l, std::move(r)); });
    // removePin asks for no PIN itself, so this route relies on TeacherLocked for its protection.
    router.add("DELETE", QStringLiteral("/api/teacher/pin"),
               sync([l](const ApiRequest &r) { return l->removePin(r.language); }),
               RouteAccess::TeacherLocked);
    // Has to stay open, since it is the way to obtain the token that locked routes ask for.
    router.add("POST", QStringLiteral("/api/teacher/unlock"),
               [l](ApiRequest r) { return unlock(l, std::move(r)); });
}

} // namespace orvy::backend
