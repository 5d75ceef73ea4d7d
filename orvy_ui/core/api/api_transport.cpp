// The transport half of OrvyApi: one HTTP client for the process, how a
// request is built and sent, and how a reply becomes a value or an error.
#include "core/api/api_client.h"
#include "core/api/api_client_private.h"

#include <QCoreApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QNetworkAccessManager>
#include <QNetworkProxy>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QRegularExpression>
#include <QStringDecoder>
#include <QTimer>

#include <memory>

#include <qcoro/qcoronetworkreply.h>

namespace orvy {

namespace api_detail {

ProcessState &state()
{
    static ProcessState processState;
    return processState;
}

} // namespace api_detail

using namespace api_detail;

namespace {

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

} // namespace

OrvyApi::OrvyApi(QString baseUrl)
    : m_baseUrl(std::move(baseUrl))
{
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
    if (method == u"POST" || method == u"PUT")
        return kPostTimeout;
    if (method == u"DELETE")
        return kDeleteTimeout;
    return kGetTimeout;
}

QCoro::Task<OrvyJson::Reply> OrvyApi::send(QString method, QString path, OrvySendOptions options)
{
    const LockedHandler locked = m_lockedHandler;
    QString refusal;
    try {
        auto first = exchange(method, path, options);
        co_return co_await first;
    } catch (const TeacherLockedError &lockedOut) {
        if (!locked)
            throw;
        refusal = lockedOut.message();
    }
    // Asked once per request: a second refusal (the unlock ran out in
    // between, the PIN was changed elsewhere) is the caller's to show.
    auto asking = locked(refusal);
    if (!co_await asking)
        throw TeacherLockedError(refusal);
    auto second = exchange(std::move(method), std::move(path), std::move(options));
    co_return co_await second;
}

QCoro::Task<OrvyJson::Reply> OrvyApi::exchange(QString method, QString path,
                                               OrvySendOptions options)
{
    // Everything the request carries is fixed here, before the first wait.
    const QString baseUrl = m_baseUrl;
    const GoneHandler gone = m_goneHandler;
    const QUrl url = uri(path, options.query);
    OrvyHeaders headers = authHeaders();
    if (const auto teacherToken = m_teacherUnlock.token())
        headers.append({ kTeacherHeader, teacherToken->toUtf8() });

    if (method != u"GET" && method != u"POST" && method != u"PUT" && method != u"DELETE")
        throw ApiException(QStringLiteral("不支持的方法 ") + method);

    QNetworkRequest request(url);
    for (const auto &[name, value] : headers)
        request.setRawHeader(name, value);
    request.setAttribute(QNetworkRequest::CookieLoadControlAttribute, QNetworkRequest::Manual);
    request.setAttribute(QNetworkRequest::CookieSaveControlAttribute, QNetworkRequest::Manual);
    request.setAttribute(QNetworkRequest::Http2AllowedAttribute, false);

    std::chrono::milliseconds limit = options.timeout.value_or(defaultTimeLimit(method));
    if (m_timeLimitFilter && limit > std::chrono::milliseconds::zero())
        limit = m_timeLimitFilter(limit);

    QNetworkAccessManager *client = httpClient();
    std::unique_ptr<QNetworkReply, DeleteLater> reply;
    if (method == u"GET") {
        reply.reset(client->get(request));
    } else if (method == u"POST") {
        request.setRawHeader(QByteArrayLiteral("Content-Type"),
                             QByteArrayLiteral("application/json"));
        reply.reset(client->post(request, options.body ? options.body->bytes() : QByteArray()));
    } else if (method == u"PUT") {
        request.setRawHeader(QByteArrayLiteral("Content-Type"),
                             QByteArrayLiteral("application/json"));
        reply.reset(client->put(request, options.body ? options.body->bytes() : QByteArray()));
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
    if (limit > std::chrono::milliseconds::zero())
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
    if (statusCode == TeacherLockedError::kStatus)
        throw TeacherLockedError(errorMessage(value, statusCode));
    throw ApiException(errorMessage(value, statusCode), statusCode);
}

} // namespace orvy
