#pragma once

#include "http/api_types.h"

#include <QList>

namespace orvy::backend {

// The answers the HTTP front gives by itself, from a request's headers,
// before any route sees it.
namespace FrontRefusals {

ApiReply noSuchEndpoint(const ApiRequest &request);
// The gate caps the body it is given; this says the same about a body that is
// announced or still arriving, before it is read.
ApiReply bodyTooLarge(const ApiRequest &request);
// Two Host headers leave it open which one names the server; the gate must
// not pick one for the client.
ApiReply ambiguousHost(const ApiRequest &request);
ApiReply ambiguousLength(const ApiRequest &request);
// Only chunked bodies are understood; the server would otherwise wait for a
// body whose end it cannot find until the idle timeout.
ApiReply unsupportedEncoding(const ApiRequest &request);
// The Transfer-Encoding values of a request: exactly one, and that "chunked".
bool isChunkedOnly(const QList<QByteArray> &encodings);

} // namespace FrontRefusals

} // namespace orvy::backend
