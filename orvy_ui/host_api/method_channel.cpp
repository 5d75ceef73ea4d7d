#include "host_api/method_channel.h"

#include <QFuture>
#include <QPointer>
#include <QTimer>

#include <qcoro/qcorofuture.h>

namespace orvy {

OrvyMethodChannel::OrvyMethodChannel(QString name, QObject *parent)
    : QObject(parent)
    , m_name(std::move(name))
{
}

OrvyMethodChannel::~OrvyMethodChannel()
{
    // A promise dropped unfinished would wake its caller without a result.
    for (auto &[callId, promise] : m_pending) {
        promise.addResult(OrvyMethodReply::notImplemented());
        promise.finish();
    }
}

void OrvyMethodChannel::setMethodCallHandler(Handler handler)
{
    m_handler = std::move(handler);
}

QCoro::Task<OrvyMethodReply> OrvyMethodChannel::invokeMethod(QString method, QVariant arguments)
{
    const quint64 callId = m_nextCallId++;
    QPromise<OrvyMethodReply> &promise = m_pending[callId];
    promise.start();
    QFuture<OrvyMethodReply> answer = promise.future();
    // A handler may answer at once or later; either way the caller is resumed
    // from the event loop, after this function has returned its task.
    QTimer::singleShot(0, this,
                       [this, callId, method, arguments] { dispatch(callId, method, arguments); });
    // Only the future is used from here on: the channel may be gone by the
    // time the reply arrives, and then its destructor has answered the call.
    const OrvyMethodReply reply = co_await answer;
    co_return reply;
}

void OrvyMethodChannel::dispatch(quint64 callId, const QString &method, const QVariant &arguments)
{
    QPointer<OrvyMethodChannel> guard(this);
    Respond respond = [guard, callId](OrvyMethodReply reply) {
        if (guard)
            guard->complete(callId, std::move(reply));
    };
    if (!m_handler) {
        respond(OrvyMethodReply::notImplemented());
        return;
    }
    m_handler(method, arguments, respond);
}

void OrvyMethodChannel::complete(quint64 callId, OrvyMethodReply reply)
{
    // The first reply counts; a handler that answers twice is ignored after that.
    const auto found = m_pending.find(callId);
    if (found == m_pending.end())
        return;
    QPromise<OrvyMethodReply> promise = std::move(found->second);
    m_pending.erase(found);
    promise.addResult(std::move(reply));
    promise.finish();
}

} // namespace orvy
