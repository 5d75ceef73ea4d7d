#include "host_api/method_channel.h"

#include <QTimer>

#include <qcoro/qcorosignal.h>

#include <memory>

namespace orvy {

OrvyMethodChannel::OrvyMethodChannel(QString name, QObject *parent)
    : QObject(parent)
    , m_name(std::move(name))
{
}

void OrvyMethodChannel::setMethodCallHandler(Handler handler)
{
    m_handler = std::move(handler);
}

QCoro::Task<OrvyMethodReply> OrvyMethodChannel::invokeMethod(QString method, QVariant arguments)
{
    const quint64 callId = m_nextCallId++;
    QPointer<OrvyMethodChannel> self(this);
    // A handler may answer at once or later; either way the reply travels as a
    // signal so the waiting coroutine is resumed from the event loop.
    QTimer::singleShot(0, this, [this, callId, method, arguments] {
        // The first reply counts; a handler that answers twice is ignored after that.
        auto answered = std::make_shared<bool>(false);
        QPointer<OrvyMethodChannel> guard(this);
        Respond respond = [guard, callId, answered](OrvyMethodReply reply) {
            if (*answered || !guard)
                return;
            *answered = true;
            Q_EMIT guard->replied(callId, reply);
        };
        if (!m_handler) {
            respond(OrvyMethodReply::notImplemented());
            return;
        }
        m_handler(method, arguments, respond);
    });
    while (self) {
        auto result = co_await qCoro(this, &OrvyMethodChannel::replied);
        if (!self)
            break;
        const auto &[id, reply] = result;
        if (id == callId)
            co_return reply;
    }
    co_return OrvyMethodReply::notImplemented();
}

} // namespace orvy
