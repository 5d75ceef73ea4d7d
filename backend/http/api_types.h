#pragma once

#include <QByteArray>
#include <QHash>
#include <QJsonObject>
#include <QJsonValue>
#include <QString>
#include <QUrlQuery>

#include <functional>
#include <memory>
#include <utility>

#include <unistd.h>

#include <qcoro/qcorotask.h>

namespace orvy::backend {

// One request to an /api/ route, already authenticated and size-checked.
struct ApiRequest
{
    QByteArray method; // "GET", "POST", "DELETE"
    QString path; // decoded path, e.g. "/api/models/earth-rotation/launch"
    QHash<QString, QString>
        params; // named segments of the route pattern, e.g. {"id": "earth-rotation"}
    QUrlQuery query;
    QHash<QByteArray, QByteArray> headers; // names in lower case
    QByteArray body;
    QString language; // "zh-CN" or "en": the language replies' messages are written in

    QByteArray header(const QByteArray &lowerCaseName) const
    {
        return headers.value(lowerCaseName);
    }
    // A text in the request's language.
    QString tr(const QString &zh, const QString &en) const { return language == u"en" ? en : zh; }
};

// The answer to one request: a status and a JSON body.
struct ApiReply
{
    int status = 200;
    QJsonValue body;

    static ApiReply ok(QJsonValue body) { return { 200, std::move(body) }; }
    // A failure with a JSON {"message": ...} body, which the launcher shows verbatim.
    static ApiReply error(int status, const QString &message)
    {
        return { status, QJsonObject { { QStringLiteral("message"), message } } };
    }
};

using ApiHandler = std::function<QCoro::Task<ApiReply>(ApiRequest)>;

// A file that a reply sends as its body, already open for reading. The route
// opens and checks it; the front sends it straight from the descriptor as the
// client takes it, so a large picture never passes through memory nor holds up
// the event loop. The descriptor is closed with the last owner unless the
// front has taken it.
class ReplyFile
{
public:
    ReplyFile(int descriptor, qint64 size)
        : m_descriptor(descriptor)
        , m_size(size)
    {
    }
    ~ReplyFile()
    {
        if (m_descriptor >= 0)
            ::close(m_descriptor);
    }
    ReplyFile(const ReplyFile &) = delete;
    ReplyFile &operator=(const ReplyFile &) = delete;

    int descriptor() const { return m_descriptor; }
    qint64 size() const { return m_size; }
    // Hands the descriptor over to whoever closes it from now on.
    int release() { return std::exchange(m_descriptor, -1); }

private:
    int m_descriptor;
    qint64 m_size;
};

// A reply that is not JSON (preview pictures): bytes in memory, or a file.
struct RawReply
{
    int status = 200;
    QByteArray contentType;
    QByteArray body; // unused when file is set
    std::shared_ptr<ReplyFile> file;

    static RawReply ofFile(QByteArray contentType, std::shared_ptr<ReplyFile> file)
    {
        return { 200, std::move(contentType), {}, std::move(file) };
    }
};

using RawHandler = std::function<QCoro::Task<RawReply>(ApiRequest)>;

// Where features register their routes. A pattern is a path whose segments
// may be "{name}" placeholders, e.g. "/api/download/{id}/cancel"; a placeholder
// matches one non-empty segment.
class ApiRoutes
{
public:
    virtual ~ApiRoutes() = default;
    virtual void add(const QByteArray &method, const QString &pattern, ApiHandler handler) = 0;
};

} // namespace orvy::backend
