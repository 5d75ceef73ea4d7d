// The operations of OrvyApi: one request each, its reply read into a record.
// As everywhere in the client, a task is named before it is awaited (see
// api_client_private.h).
#include "core/api/api_client.h"
#include "core/api/api_client_private.h"

#include <QJsonObject>

namespace orvy {

using namespace api_detail;

// For replies that have no record type of their own: the caller gets the JSON object as it came
// and picks the members it needs.
QCoro::Task<QJsonObject> OrvyApi::sendForObject(QString method, QString path,
                                                OrvySendOptions options)
{
    auto request = send(std::move(method), std::move(path), std::move(options));
    const OrvyJson::Reply reply = co_await request;
    co_return OrvyJson::requireObject(reply);
}

// Not a coroutine itself: it hands on the task of sendForRecord, which takes its arguments by
// value and so keeps them in its own frame after this function has returned. The other operations
// without a co_await work the same way.
QCoro::Task<HealthInfo> OrvyApi::health()
{
    return sendForRecord<HealthInfo>(latin1("GET"), latin1("/api/health"), {});
}

QCoro::Task<SettingsInfo> OrvyApi::settings()
{
    return sendForRecord<SettingsInfo>(latin1("GET"), latin1("/api/settings"), {});
}

QCoro::Task<SettingsInfo> OrvyApi::saveSettings(SettingsPatch patch)
{
    return sendForRecord<SettingsInfo>(latin1("POST"), latin1("/api/settings"),
                                       { .body = patch.toJson() });
}

QCoro::Task<UpdateCheckInfo> OrvyApi::checkUpdate()
{
    return sendForRecord<UpdateCheckInfo>(
        latin1("POST"), latin1("/api/update/check"),
        { .body = OrderedJsonObject { { latin1("force"), true } } });
}

// The list is handed over only when every entry has been read; an entry whose fromJson throws
// fails the whole call.
QCoro::Task<QList<ModelInfo>> OrvyApi::models()
{
    return sendForList<ModelInfo>(latin1("/api/models"));
}

QCoro::Task<int> OrvyApi::libraryRevision()
{
    auto request = sendForObject(latin1("GET"), latin1("/api/models/revision"), {});
    const QJsonObject reply = co_await request;
    co_return OrvyJson::integer(reply, latin1("revision"));
}

QCoro::Task<int> OrvyApi::libraryRevisionAfter(int after)
{
    // With after = 7 the request asks for /api/models/revision?after=7. The limit has to be given
    // as kNoTimeLimit: left unset, it would fall back to the default for GET and could end the
    // wait before any change comes.
    auto request
        = sendForObject(latin1("GET"), latin1("/api/models/revision"),
                        { .query = OrvyQuery { { latin1("after"), QString::number(after) } },
                          .timeout = kNoTimeLimit });
    const QJsonObject reply = co_await request;
    co_return OrvyJson::integer(reply, latin1("revision"));
}

// Both options travel in the body, and each is left out when it is not given, so the backend can
// tell an absent option from an empty text.
QCoro::Task<ActionResult> OrvyApi::launchModel(QString modelId, std::optional<QString> presentOn,
                                               std::optional<QString> presenterKeys)
{
    OrvySendOptions options;
    OrderedJsonObject body;
    if (presentOn)
        body.insert(latin1("presentOn"), *presentOn);
    if (presenterKeys)
        body.insert(latin1("presenterKeys"), *presenterKeys);
    // With neither option the request has no body at all, rather than an empty object.
    if (!body.isEmpty())
        options.body = body;
    return sendForRecord<ActionResult>(
        latin1("POST"), latin1("/api/models/") + modelId + latin1("/launch"), std::move(options));
}

QCoro::Task<ActionResult> OrvyApi::deleteModel(QString modelId)
{
    return sendForRecord<ActionResult>(latin1("DELETE"), latin1("/api/models/") + modelId, {});
}

QCoro::Task<ActionResult> OrvyApi::openFolder(QString folder)
{
    return sendForRecord<ActionResult>(
        latin1("POST"), latin1("/api/shell/open-folder"),
        { .body = OrderedJsonObject { { latin1("path"), folder } } });
}

QCoro::Task<ActionResult> OrvyApi::openUrl(QString url)
{
    return sendForRecord<ActionResult>(latin1("POST"), latin1("/api/shell/open-url"),
                                       { .body = OrderedJsonObject { { latin1("url"), url } } });
}

QCoro::Task<QList<SourceInfo>> OrvyApi::sources()
{
    return sendForList<SourceInfo>(latin1("/api/sources"));
}

// Without a source id the parameter is left out, not sent empty: the query is then just
// force=false, and with the id "a" it is sourceId=a&force=false.
QCoro::Task<SourceIndexInfo> OrvyApi::remoteModels(std::optional<QString> sourceId)
{
    OrvyQuery query;
    if (sourceId)
        query.append({ latin1("sourceId"), *sourceId });
    query.append({ latin1("force"), latin1("false") });
    return sendForRecord<SourceIndexInfo>(latin1("GET"), latin1("/api/remote/models"),
                                          { .query = query });
}

QCoro::Task<JobInfo> OrvyApi::startDownload(QString sourceId, QString modelId)
{
    return sendForRecord<JobInfo>(latin1("POST"), latin1("/api/download"),
                                  { .body = OrderedJsonObject { { latin1("sourceId"), sourceId },
                                                                { latin1("modelId"), modelId } } });
}

QCoro::Task<QList<JobInfo>> OrvyApi::jobs()
{
    return sendForList<JobInfo>(latin1("/api/download/jobs"));
}

// The reply is read as the job itself, so the caller gets its state without asking for the list
// again; retryJob and removeJob do the same.
QCoro::Task<JobInfo> OrvyApi::cancelJob(QString jobId)
{
    return sendForRecord<JobInfo>(latin1("POST"),
                                  latin1("/api/download/") + jobId + latin1("/cancel"), {});
}

QCoro::Task<JobInfo> OrvyApi::retryJob(QString jobId)
{
    return sendForRecord<JobInfo>(latin1("POST"),
                                  latin1("/api/download/") + jobId + latin1("/retry"), {});
}

QCoro::Task<JobInfo> OrvyApi::removeJob(QString jobId)
{
    return sendForRecord<JobInfo>(latin1("POST"),
                                  latin1("/api/download/") + jobId + latin1("/remove"), {});
}

QCoro::Task<ActionResult> OrvyApi::clearFinished()
{
    return sendForRecord<ActionResult>(latin1("POST"), latin1("/api/download/clear-finished"), {});
}

QCoro::Task<AboutInfo> OrvyApi::about()
{
    return sendForRecord<AboutInfo>(latin1("GET"), latin1("/api/about"), {});
}

QCoro::Task<LauncherRedownloadInfo> OrvyApi::redownloadLauncher()
{
    // Fetching and unpacking a whole launcher takes far longer than any other call.
    return sendForRecord<LauncherRedownloadInfo>(latin1("POST"), latin1("/api/launcher/redownload"),
                                                 { .timeout = kLauncherRedownloadTimeout });
}

QCoro::Task<CaptchaInfo> OrvyApi::captcha()
{
    return sendForRecord<CaptchaInfo>(latin1("GET"), latin1("/api/user/captcha"), {});
}

// The answer comes before the id in the parameters but after it in the body. Both are QString, so
// the compiler does not notice when a caller swaps them.
QCoro::Task<QJsonObject> OrvyApi::registerUser(QString username, QString password,
                                               QString captchaAnswer, QString captchaId)
{
    return sendForObject(latin1("POST"), latin1("/api/user/register"),
                         { .body = OrderedJsonObject { { latin1("username"), username },
                                                       { latin1("password"), password },
                                                       { latin1("captchaId"), captchaId },
                                                       { latin1("captcha"), captchaAnswer } } });
}

QCoro::Task<QJsonObject> OrvyApi::login(QString username, QString password)
{
    // Built with insert(): g++ 12 cannot keep an initializer list across a co_await.
    OrderedJsonObject body;
    body.insert(latin1("username"), username);
    body.insert(latin1("password"), password);
    // If this request fails, the exception leaves at the co_await and the user token held so far
    // stays as it was.
    auto request = sendForObject(latin1("POST"), latin1("/api/user/login"), { .body = body });
    const QJsonObject reply = co_await request;
    // An empty token would only send an empty header; it means no user.
    const auto token = OrvyJson::optionalText(reply, latin1("session_token"));
    state().userToken = token && !token->isEmpty() ? token : std::nullopt;
    // The caller gets the whole reply, session_token included; later requests take the token from
    // the process state, not from this object.
    co_return reply;
}

QCoro::Task<std::optional<QJsonObject>> OrvyApi::me()
{
    // Declared outside the try block because it is read after it.
    OrvyJson::Reply reply;
    // A failure inside send() is kept in the task and thrown at the co_await, so starting the
    // request ahead of the try block does not let it slip past the catch.
    auto request = send(latin1("GET"), latin1("/api/user/me"));
    try {
        reply = co_await request;
    } catch (const ApiException &failure) {
        const auto status = failure.statusCode();
        // A failure to connect has an empty status, which differs from both numbers, so it is
        // thrown on like a 500 or the teacher lock's 423. Being offline therefore does not sign
        // the user out.
        if (status != 401 && status != 403)
            throw;
        // The backend no longer knows this user: we are signed out.
        state().userToken.reset();
        co_return std::nullopt;
    }
    // A reply without a JSON value also means no user, but here the token is kept: only 401 and
    // 403 clear it.
    if (!reply)
        co_return std::nullopt;
    co_return OrvyJson::requireObject(reply);
}

QCoro::Task<QJsonObject> OrvyApi::signin()
{
    return sendForObject(latin1("POST"), latin1("/api/user/signin"), {});
}

QCoro::Task<QJsonObject> OrvyApi::changeTheme(QString color)
{
    return sendForObject(latin1("POST"), latin1("/api/user/theme"),
                         { .body = OrderedJsonObject { { latin1("color"), color } } });
}

QCoro::Task<void> OrvyApi::logout()
{
    // Signing out locally must work even when the backend is gone.
    auto request = send(latin1("POST"), latin1("/api/user/logout"));
    // Everything is caught, format errors and a refusal by the teacher lock included, so that the
    // reset below is always reached.
    try {
        co_await request;
    } catch (...) {
    }
    // Cleared only after the wait, so the token is still in place while the request is built and,
    // should the teacher lock be opened for it, sent a second time. Until then userToken() still
    // returns it.
    state().userToken.reset();
}

} // namespace orvy
