#pragma once

#include "http/api_router.h"
#include "http/request_gate.h"

#include <QAbstractHttpServer>
#include <QPointer>
#include <QTcpSocket>

#include <functional>
#include <memory>

class QHttpServerResponder;

namespace orvy::backend {

// The one place that speaks to QtHttpServer: it turns each request into an
// ApiRequest, lets the gate and the router decide, and writes the reply when the
// route's coroutine has finished.
class HttpFront final : public QAbstractHttpServer
{
    Q_OBJECT
public:
    HttpFront(const ApiRouter &router, const RequestGate &gate,
              std::function<QString()> replyLanguage, QObject *parent = nullptr);

    // Binds 127.0.0.1 only; port 0 lets the system choose. Returns the port or 0.
    quint16 listenOnLoopback(quint16 port);

protected:
    bool handleRequest(const QHttpServerRequest &request, QTcpSocket *socket) override;
    void missingHandler(const QHttpServerRequest &request, QTcpSocket *socket) override;

private:
    using ResponderPtr = std::shared_ptr<QHttpServerResponder>;
    QCoro::Task<> serve(ApiRequest request, QString encodedPath, ResponderPtr responder,
                        QPointer<QTcpSocket> socket);
    static void writeJson(const ApiReply &reply, QHttpServerResponder &responder);
    static void writeRaw(const RawReply &reply, QHttpServerResponder &responder);

    const ApiRouter &m_router;
    const RequestGate &m_gate;
    std::function<QString()> m_replyLanguage;
};

} // namespace orvy::backend
