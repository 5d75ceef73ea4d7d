#include "core/api/api_client.h"

#include <QCoreApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QNetworkAccessManager>
#include <QNetworkProxy>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QRegularExpression>
#include <QStringDecoder>
#include <QTimer>
#include <QUrlQuery>

#include <memory>

#include <qcoro/qcoronetworkreply.h>

namespace orvy {

using namespace std::chrono_literals;

namespace {

const QByteArray kSessionHeader = QByteArrayLiteral("X-ORVY-UI-Token");
const QByteArray kUserHeader = QByteArrayLiteral("X-User-Token");

// The client's process-wide state. Only the user-interface thread touches it.
struct ProcessState
{
    bool sessionTokenRead = false;
    std::optional<QString> sessionToken;
    std::optional<QString> userToken;
    QPointer<QNetworkAccessManager> client;
};

ProcessState &state()
{
    static ProcessState processState;
    return processState;
}

// Ends the client while the application object is still whole. Left to the
// application's own clean-up, it went after the application had stopped
// delivering events, and its worker thread, still delivering one as it
// stopped, could crash the process on its way out.
void deleteHttpClient()
{
    delete state().client.data();
}

// One HTTP client for the whole process, so connections to the backend are
// reused. It lives until the application object goes.
QNetworkAccessManager *httpClient()
{
    auto &client = state().client;
    if (!client) {
        client = new QNetworkAccessManager(QCoreApplication::instance());
        qAddPostRoutine(deleteHttpClient);
        // The backend is on the loopback interface; a proxy would only see the
        // session token and could not reach it anyway.
        client->setProxy(QNetworkProxy::NoProxy);
        // We read the status and the body and nothing else of a reply: no
        // redirects are followed and no cookies kept.
        client->setRedirectPolicy(QNetworkRequest::ManualRedirectPolicy);
        client->setCookieJar(nullptr);
    }
    return client;
}

struct DeleteLater
{
    void operator()(QObject *object) const { object->deleteLater(); }
};

// Errors that mean the exchange itself failed, as opposed to a complete
// answer whose status Qt also reports as an error.
bool isTransportError(QNetworkReply::NetworkError error)
{
    const int code = int(error);
    return (code > 0 && code < 200) // connection and proxy failures, time-outs, resets
        || error == QNetworkReply::ProtocolUnknownError // a scheme we cannot speak
        || error == QNetworkReply::ProtocolFailure; // a broken reply
}

// Strict UTF-8: a body that is not valid text is a fault of the backend and
// must not be shown with replacement characters.
QString decodeUtf8(const QByteArray &bytes)
{
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = decoder.decode(bytes);
    if (decoder.hasError())
        throw OrvyFormatError(QStringLiteral("后端回复不是有效的 UTF-8 文本"));
    return text;
}

// Any JSON value, scalars included (QJsonDocument reads only objects and
// arrays, so the text is read as the single element of an array). Text that
// is not JSON, and JSON null, give nothing.
OrvyJson::Reply decodeJson(const QString &text)
{
    if (text.isEmpty())
        return std::nullopt;
    QJsonParseError error;
    const QJsonDocument document
        = QJsonDocument::fromJson(QByteArray("[") + text.toUtf8() + QByteArray("]"), &error);
    if (error.error != QJsonParseError::NoError || !document.isArray())
        return std::nullopt;
    const QJsonArray wrapper = document.array();
    if (wrapper.size() != 1 || wrapper.at(0).isNull())
        return std::nullopt;
    return wrapper.at(0);
}

QString errorMessage(const OrvyJson::Reply &value, int status)
{
    if (value && value->isObject()) {
        const QJsonValue message = value->toObject().value(QStringLiteral("message"));
        if (message.isString())
            return message.toString();
        if (!message.isUndefined() && !message.isNull())
            throw OrvyFormatError(QStringLiteral("后端回复格式错误：成员 \"message\" 应为 string"));
    }
    return QStringLiteral("HTTP ") + QString::number(status);
}

QString cannotConnect(const QString &baseUrl, const QString &reason)
{
    return QStringLiteral("无法连接后端（") + baseUrl + QStringLiteral("）：") + reason;
}

bool onlyThePortIsWrong(const QString &url)
{
    static const QRegularExpression port(
        QStringLiteral("^([A-Za-z][A-Za-z0-9+.-]*://[^/?#]*:)[0-9]+"));
    const QRegularExpressionMatch match = port.match(url);
    if (!match.hasMatch())
        return false;
    const QString withUsablePort
        = match.captured(1) + QLatin1Char('1') + url.mid(match.capturedEnd());
    return QUrl(withUsablePort).isValid();
}

// QStringLiteral cannot appear in a co_await expression with g++ 12, so the
// coroutines build their texts with this.
QString latin1(const char *text)
{
    return QString::fromLatin1(text);
}

} // namespace

OrvyApi::OrvyApi(QString baseUrl)
    : m_baseUrl(std::move(baseUrl))
{
}

QString OrvyApi::defaultBaseUrl()
{
    return OrvyEndpointDiscovery::defaultBaseUrl();
}

bool OrvyApi::hasSessionToken()
{
    return sessionToken().has_value();
}

std::optional<QString> OrvyApi::userToken()
{
    return state().userToken;
}

QStringList OrvyApi::candidateRoots()
{
    return OrvyEndpointDiscovery::candidateRoots();
}

std::optional<OrvyEndpoint> OrvyApi::readEndpointFile(bool refresh)
{
    return OrvyEndpointDiscovery::readEndpointFile(refresh);
}

std::optional<QString> OrvyApi::readSessionToken()
{
    const QString fromEnvironment = qEnvironmentVariable("ORVY_UI_TOKEN");
    if (!fromEnvironment.isEmpty())
        return fromEnvironment;
    if (const auto endpoint = readEndpointFile())
        return endpoint->token;
    return std::nullopt;
}

std::optional<QString> OrvyApi::sessionToken()
{
    auto &s = state();
    if (!s.sessionTokenRead) {
        s.sessionToken = readSessionToken();
        s.sessionTokenRead = true;
    }
    return s.sessionToken;
}

OrvyHeaders OrvyApi::authHeaders()
{
    OrvyHeaders headers;
    if (const auto session = sessionToken())
        headers.append({ kSessionHeader, session->toUtf8() });
    if (const auto user = userToken())
        headers.append({ kUserHeader, user->toUtf8() });
    return headers;
}

QUrl OrvyApi::uri(const QString &path, const std::optional<OrvyQuery> &query) const
{
    const QString text = m_baseUrl + path;
    QUrl url(text);
    if (!url.isValid()) {
        // A port beyond 65535 (ORVY_UI_PORT is taken as given) is still a URL,
        // just one no connection can be made to; anything else is not a URL.
        if (onlyThePortIsWrong(text))
            throw ApiException(cannotConnect(m_baseUrl, url.errorString()));
        throw OrvyFormatError(QStringLiteral("无效的后端地址：") + text + QStringLiteral("（")
                              + url.errorString() + QStringLiteral("）"));
    }
    if (query) {
        // Every reserved character is escaped, "+" and "&" included, so a value
        // reaches the backend exactly as given.
        QStringList pairs;
        for (const auto &[key, value] : *query)
            pairs.append(QString::fromLatin1(QUrl::toPercentEncoding(key) + '='
                                             + QUrl::toPercentEncoding(value)));
        url.setQuery(pairs.isEmpty() ? QString() : pairs.join(QLatin1Char('&')), QUrl::StrictMode);
    }
    return url;
}

std::chrono::milliseconds OrvyApi::defaultTimeLimit(const QString &method)
{
    if (method == u"POST")
        return kPostTimeout;
    if (method == u"DELETE")
        return kDeleteTimeout;
    return kGetTimeout;
}

QCoro::Task<OrvyJson::Reply> OrvyApi::send(QString method, QString path, OrvySendOptions options)
{
    // Everything the request carries is fixed here, before the first wait.
    const QString baseUrl = m_baseUrl;
    const GoneHandler gone = m_goneHandler;
    const QUrl url = uri(path, options.query);
    const OrvyHeaders headers = authHeaders();

    if (method != u"GET" && method != u"POST" && method != u"DELETE")
        throw ApiException(QStringLiteral("不支持的方法 ") + method);

    QNetworkRequest request(url);
    for (const auto &[name, value] : headers)
        request.setRawHeader(name, value);
    request.setAttribute(QNetworkRequest::CookieLoadControlAttribute, QNetworkRequest::Manual);
    request.setAttribute(QNetworkRequest::CookieSaveControlAttribute, QNetworkRequest::Manual);
    request.setAttribute(QNetworkRequest::Http2AllowedAttribute, false);

    std::chrono::milliseconds limit = options.timeout.value_or(defaultTimeLimit(method));
    if (m_timeLimitFilter)
        limit = m_timeLimitFilter(limit);

    QNetworkAccessManager *client = httpClient();
    std::unique_ptr<QNetworkReply, DeleteLater> reply;
    if (method == u"GET") {
        reply.reset(client->get(request));
    } else if (method == u"POST") {
        request.setRawHeader(QByteArrayLiteral("Content-Type"),
                             QByteArrayLiteral("application/json"));
        reply.reset(client->post(request, options.body ? options.body->bytes() : QByteArray()));
    } else {
        reply.reset(client->deleteResource(request));
    }

    // Qt's transfer timeout only notices silence; a backend that trickles
    // bytes would keep it alive forever. This deadline covers the whole
    // exchange, up to the last byte of the body.
    bool timedOut = false;
    QTimer deadline;
    deadline.setSingleShot(true);
    QNetworkReply *pending = reply.get();
    QObject::connect(&deadline, &QTimer::timeout, pending, [&timedOut, pending] {
        timedOut = true;
        pending->abort();
    });
    deadline.start(limit);
    if (!reply->isFinished())
        co_await pending; // resumes when the reply has finished, whatever the outcome
    deadline.stop();

    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    if (timedOut)
        throw ApiException(cannotConnect(
            baseUrl, QStringLiteral("等待 %1 秒后超时").arg(double(limit.count()) / 1000.0)));
    if (!status.isValid() || isTransportError(reply->error())) {
        if (reply->error() == QNetworkReply::ConnectionRefusedError && gone)
            gone();
        throw ApiException(cannotConnect(baseUrl, reply->errorString()));
    }

    const OrvyJson::Reply value = decodeJson(decodeUtf8(reply->readAll()));
    const int statusCode = status.toInt();
    if (statusCode < 400)
        co_return value;
    throw ApiException(errorMessage(value, statusCode), statusCode);
}

bool OrvyApi::rediscover()
{
    // The token first: its first computation may scan and fill the cache, and
    // the old endpoint must be what that scan found, not an empty cache.
    const std::optional<QString> oldToken = sessionToken();
    const auto cached = OrvyEndpointDiscovery::cachedEndpoint();
    const std::optional<QString> oldEndpointUrl
        = cached ? std::optional(cached->url) : std::nullopt;

    const auto fresh = readEndpointFile(true);
    auto &s = state();
    // A token in the file wins over ORVY_UI_TOKEN: the backend that wrote it
    // is the one that answers now.
    if (fresh && fresh->token && fresh->token != s.sessionToken)
        s.sessionToken = fresh->token;

    QString newBaseUrl;
    if (const auto fromEnvironment = OrvyEndpointDiscovery::environmentBaseUrl())
        newBaseUrl = *fromEnvironment;
    else if (fresh)
        newBaseUrl = fresh->url;
    else
        newBaseUrl = OrvyEndpointDiscovery::defaultUrl();

    if (newBaseUrl != m_baseUrl) {
        m_baseUrl = newBaseUrl;
        return true;
    }
    const std::optional<QString> newEndpointUrl = fresh ? std::optional(fresh->url) : std::nullopt;
    if (oldEndpointUrl != newEndpointUrl)
        return true;
    return s.sessionToken != oldToken;
}

QString OrvyApi::previewUrl(const ModelInfo &model) const
{
    const auto token = sessionToken();
    if (!token)
        return m_baseUrl + model.previewUrl;
    QUrl url(m_baseUrl + model.previewUrl);
    QUrlQuery query(url);
    const QString name = QString::fromLatin1(kSessionHeader);
    query.removeAllQueryItems(name);
    query.addQueryItem(name, QString::fromLatin1(QUrl::toPercentEncoding(*token)));
    url.setQuery(query);
    return url.toString(QUrl::FullyEncoded);
}

void OrvyApi::resetProcessState()
{
    OrvyEndpointDiscovery::clearCache();
    auto &s = state();
    s.sessionTokenRead = false;
    s.sessionToken.reset();
    s.userToken.reset();
}

// --- operations --------------------------------------------------------------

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
    auto request = send(latin1("GET"), std::move(path));
    const OrvyJson::Reply reply = co_await request;
    QList<Record> records;
    for (const QJsonObject &element : OrvyJson::asList(reply))
        records.append(Record::fromJson(element));
    co_return records;
}

QCoro::Task<QJsonObject> OrvyApi::sendForObject(QString method, QString path,
                                                OrvySendOptions options)
{
    auto request = send(std::move(method), std::move(path), std::move(options));
    const OrvyJson::Reply reply = co_await request;
    co_return OrvyJson::requireObject(reply);
}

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

QCoro::Task<ActionResult> OrvyApi::launchModel(QString modelId)
{
    return sendForRecord<ActionResult>(latin1("POST"),
                                       latin1("/api/models/") + modelId + latin1("/launch"), {});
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
    auto request = sendForObject(latin1("POST"), latin1("/api/user/login"), { .body = body });
    const QJsonObject reply = co_await request;
    // An empty token would only send an empty header; it means no user.
    const auto token = OrvyJson::optionalText(reply, latin1("session_token"));
    state().userToken = token && !token->isEmpty() ? token : std::nullopt;
    co_return reply;
}

QCoro::Task<std::optional<QJsonObject>> OrvyApi::me()
{
    OrvyJson::Reply reply;
    auto request = send(latin1("GET"), latin1("/api/user/me"));
    try {
        reply = co_await request;
    } catch (const ApiException &failure) {
        const auto status = failure.statusCode();
        if (status != 401 && status != 403)
            throw;
        // The backend no longer knows this user: we are signed out.
        state().userToken.reset();
        co_return std::nullopt;
    }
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
    try {
        co_await request;
    } catch (...) {
    }
    state().userToken.reset();
}

} // namespace orvy
