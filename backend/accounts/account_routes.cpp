/*
 * Connects the account URLs to AccountService. registerAccountRoutes() passes each path with its
 * handler to add(), which stores a small lambda holding the service pointer. When a request
 * arrives, the handler reads the JSON body or the token header as needed and calls the service
 * with the request's language. A body of the wrong shape is answered with 400 here, while a
 * missing member travels on as empty text for the service to judge.
 */
#include "accounts/account_routes.h"

#include "accounts/account_service.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>

#include <optional>

namespace orvy::backend {

namespace {

// The JSON object of a POST body, or nothing when the body is something else.
std::optional<QJsonObject> bodyObject(const ApiRequest &request)
{
    QJsonParseError error {};
    const QJsonDocument document = QJsonDocument::fromJson(request.body, &error);
    // An array such as [1] parses without an error, so the object test is needed as well.
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return std::nullopt;
    return document.object();
}

// A text member; absent or null reads as empty, any other type is refused.
bool readText(const QJsonObject &object, const QString &name, QString *out)
{
    // value() gives Undefined for an absent key. When the type is refused, *out keeps its old
    // content.
    const QJsonValue value = object.value(name);
    if (value.isUndefined() || value.isNull()) {
        out->clear();
        return true;
    }
    if (!value.isString())
        return false;
    *out = value.toString();
    return true;
}

// One reply serves both a body that is no JSON object and a member of the wrong type.
ApiReply badBody(const ApiRequest &request)
{
    return ApiReply::error(400,
                           request.tr(QStringLiteral("请求内容格式不正确"),
                                      QStringLiteral("The request body is malformed")));
}

// The token travels in a header, so GET routes without a body and POST routes read it the same
// way.
QByteArray userToken(const ApiRequest &request)
{
    return request.header("x-user-token");
}

// Handlers are free coroutines taking their arguments by value: a lambda that
// is itself a coroutine would lose its captures at the first suspension.
QCoro::Task<ApiReply> handleCaptcha(AccountService *service, ApiRequest request)
{
    // The service call does not wait for anything; co_return only gives it the return type that
    // Handler asks for.
    co_return service->captcha(request.language);
}

QCoro::Task<ApiReply> handleRegister(AccountService *service, ApiRequest request)
{
    const std::optional<QJsonObject> body = bodyObject(request);
    AccountService::Registration registration;
    // The tests run from left to right, so *body is touched only once it is known to hold an
    // object.
    if (!body || !readText(*body, QStringLiteral("username"), &registration.username)
        || !readText(*body, QStringLiteral("password"), &registration.password)
        || !readText(*body, QStringLiteral("captchaId"), &registration.captchaId))
        co_return badBody(request);
    // The launcher sends the answer as text; a plain number is just as clear.
    const QJsonValue answer = body->value(QStringLiteral("captcha"));
    // With format 'g' both 12 and 12.0 become "12", the same text a typed answer would have.
    if (answer.isDouble())
        registration.captchaAnswer = QString::number(answer.toDouble(), 'g', 16);
    else if (!readText(*body, QStringLiteral("captcha"), &registration.captchaAnswer))
        co_return badBody(request);
    // The registration is moved into the service's coroutine, which owns it while the password is
    // being hashed.
    co_return co_await service->registerUser(std::move(registration), request.language);
}

QCoro::Task<ApiReply> handleLogin(AccountService *service, ApiRequest request)
{
    const std::optional<QJsonObject> body = bodyObject(request);
    QString username;
    QString password;
    if (!body || !readText(*body, QStringLiteral("username"), &username)
        || !readText(*body, QStringLiteral("password"), &password))
        co_return badBody(request);
    co_return co_await service->login(std::move(username), std::move(password), request.language);
}

QCoro::Task<ApiReply> handleMe(AccountService *service, ApiRequest request)
{
    co_return service->me(userToken(request), request.language);
}

QCoro::Task<ApiReply> handleSignIn(AccountService *service, ApiRequest request)
{
    co_return service->signIn(userToken(request), request.language);
}

QCoro::Task<ApiReply> handleTheme(AccountService *service, ApiRequest request)
{
    const std::optional<QJsonObject> body = bodyObject(request);
    QString color;
    // The body is checked before the token, so a malformed body gets 400 even when nobody is
    // signed in.
    if (!body || !readText(*body, QStringLiteral("color"), &color))
        co_return badBody(request);
    co_return service->changeTheme(userToken(request), color, request.language);
}

QCoro::Task<ApiReply> handleLogout(AccountService *service, ApiRequest request)
{
    // The body is not read here: the token alone says which session ends.
    co_return service->logout(userToken(request), request.language);
}

using Handler = QCoro::Task<ApiReply> (*)(AccountService *, ApiRequest);

// Puts a handler behind a route. The lambda is not a coroutine itself: it calls one and moves the
// request into it, so a suspended handler depends on the service but not on the lambda. Only the
// address of the service is kept, never a copy.
void add(ApiRoutes &routes, const QByteArray &method, const QString &path, AccountService &service,
         Handler handler)
{
    AccountService *target = &service;
    routes.add(method, path, [target, handler](ApiRequest request) {
        return handler(target, std::move(request));
    });
}

} // namespace

// Each path is bound to one method, and all routes share the one service and so its captchas,
// login counts and store.
void registerAccountRoutes(ApiRoutes &routes, AccountService &service)
{
    add(routes, "GET", QStringLiteral("/api/user/captcha"), service, &handleCaptcha);
    add(routes, "POST", QStringLiteral("/api/user/register"), service, &handleRegister);
    add(routes, "POST", QStringLiteral("/api/user/login"), service, &handleLogin);
    add(routes, "GET", QStringLiteral("/api/user/me"), service, &handleMe);
    add(routes, "POST", QStringLiteral("/api/user/signin"), service, &handleSignIn);
    add(routes, "POST", QStringLiteral("/api/user/theme"), service, &handleTheme);
    add(routes, "POST", QStringLiteral("/api/user/logout"), service, &handleLogout);
}

} // namespace orvy::backend
