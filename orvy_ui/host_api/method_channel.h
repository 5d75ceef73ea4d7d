#pragma once

#include <QObject>
#include <QPromise>
#include <QString>
#include <QVariant>

#include <functional>
#include <map>

#include <qcoro/qcorotask.h>

namespace orvy {

// The reply to one call on a method channel.
struct OrvyMethodReply
{
    enum class Kind { Success, Error, NotImplemented };
    Kind kind = Kind::NotImplemented;
    QVariant value; // the result of a successful call
    QString errorCode; // set for Kind::Error
    QString errorMessage; // set for Kind::Error

    static OrvyMethodReply success(QVariant v = {})
    {
        return { Kind::Success, std::move(v), {}, {} };
    }
    static OrvyMethodReply error(QString code, QString message = {})
    {
        return { Kind::Error, {}, std::move(code), std::move(message) };
    }
    static OrvyMethodReply notImplemented() { return {}; }
};

// A named, asynchronous channel between the interface library and the host
// program: the interface invokes a method by name, the host's handler acts and
// replies. Calls are delivered through the event loop, never re-entrantly, so a
// caller can rely on the reply arriving after invokeMethod has returned. Calls
// may overlap (a second click while the first is answered): each waits on its
// own entry of the pending-call table, never on a signal shared by all.
class OrvyMethodChannel : public QObject
{
    Q_OBJECT
public:
    using Respond = std::function<void(OrvyMethodReply)>;
    using Handler = std::function<void(const QString &method, const QVariant &arguments, Respond)>;

    explicit OrvyMethodChannel(QString name, QObject *parent = nullptr);
    // Calls still waiting end as not implemented.
    ~OrvyMethodChannel() override;

    QString name() const { return m_name; }

    // The host installs one handler; a call without a handler is not implemented.
    void setMethodCallHandler(Handler handler);

    // Sends one call and waits for its reply.
    QCoro::Task<OrvyMethodReply> invokeMethod(QString method, QVariant arguments = {});

    // Calls sent whose reply has not arrived yet.
    int pendingCalls() const { return int(m_pending.size()); }

private:
    void dispatch(quint64 callId, const QString &method, const QVariant &arguments);
    void complete(quint64 callId, OrvyMethodReply reply);

    QString m_name;
    Handler m_handler;
    quint64 m_nextCallId = 1;
    std::map<quint64, QPromise<OrvyMethodReply>> m_pending;
};

} // namespace orvy
