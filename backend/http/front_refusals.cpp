/*
 * Builds the fixed error replies that HttpFront sends on its own; the refusals go out through
 * refusal(), which closes the connection, while noSuchEndpoint goes through jsonAnswer() and does
 * not ask for a close.
 */
#include "http/front_refusals.h"

namespace orvy::backend::FrontRefusals {

ApiReply noSuchEndpoint(const ApiRequest &request)
{
    return ApiReply::error(
        404, request.tr(QStringLiteral("没有这个接口"), QStringLiteral("No such endpoint")));
}

// Status and texts match the 413 in RequestGate::check; the 64 KiB in them repeats kMaxBodyBytes
// and has to change with it.
ApiReply bodyTooLarge(const ApiRequest &request)
{
    return ApiReply::error(
        413,
        request.tr(QStringLiteral("请求内容过大（上限 64 KiB）"),
                   QStringLiteral("The request body is too large (limit 64 KiB)")));
}

ApiReply ambiguousHost(const ApiRequest &request)
{
    return ApiReply::error(400,
                           request.tr(QStringLiteral("请求包含多个 Host 头"),
                                      QStringLiteral("The request has more than one Host header")));
}

ApiReply ambiguousLength(const ApiRequest &request)
{
    return ApiReply::error(
        400,
        request.tr(QStringLiteral("请求包含多个 Content-Length 头"),
                   QStringLiteral("The request has more than one Content-Length header")));
}

ApiReply unsupportedEncoding(const ApiRequest &request)
{
    return ApiReply::error(
        501,
        request.tr(QStringLiteral("不支持该传输编码（只支持 chunked）"),
                   QStringLiteral("That Transfer-Encoding is not supported (only chunked)")));
}

bool isChunkedOnly(const QList<QByteArray> &encodings)
{
    // The size test also guards first(), which needs a non-empty list. "Chunked" passes, but
    // "gzip, chunked" sent as one value does not.
    return encodings.size() == 1 && encodings.first().compare("chunked", Qt::CaseInsensitive) == 0;
}

} // namespace orvy::backend::FrontRefusals
