/*
 * Forwards window operations to the host over one shared method channel. The four plain commands
 * go through invoke(), which drops the reply; setDisplaySize() makes its own call because it
 * reports the result. Both finish quietly when no channel is set or the call throws.
 */
#include "window_chrome/orvy_window.h"

#include "host_api/method_channel.h"

#include <QPointer>

namespace orvy {

namespace {
// The QPointer turns null when the channel is destroyed, so later calls see no host instead of a
// dangling pointer.
QPointer<OrvyMethodChannel> &currentChannel()
{
    static QPointer<OrvyMethodChannel> channel;
    return channel;
}
} // namespace

void OrvyWindow::setChannel(OrvyMethodChannel *channel)
{
    currentChannel() = channel;
}

OrvyMethodChannel *OrvyWindow::channel()
{
    return currentChannel().data();
}

QCoro::Task<> OrvyWindow::beginDrag()
{
    return invoke(QStringLiteral("beginDrag"));
}

QCoro::Task<> OrvyWindow::minimize()
{
    return invoke(QStringLiteral("minimize"));
}

QCoro::Task<> OrvyWindow::toggleMaximize()
{
    return invoke(QStringLiteral("toggleMaximize"));
}

QCoro::Task<> OrvyWindow::close()
{
    return invoke(QStringLiteral("close"));
}

QCoro::Task<bool> OrvyWindow::setDisplaySize(int percent)
{
    QPointer<OrvyMethodChannel> target = currentChannel();
    if (!target)
        co_return false;
    try {
        auto calling = target->invokeMethod(QStringLiteral("setDisplaySize"), percent);
        const OrvyMethodReply reply = co_await calling;
        // A reply of any other kind counts as false, just like a missing channel or an exception.
        co_return reply.kind == OrvyMethodReply::Kind::Success;
    } catch (...) {
        co_return false;
    }
}

// Takes the name by value so the coroutine keeps its own copy; the callers' temporaries are gone
// once they return the task.
QCoro::Task<> OrvyWindow::invoke(QString method)
{
    // The reply is not looked at: the window either changed or it did not, and
    // there is nothing useful to tell the user either way.
    QPointer<OrvyMethodChannel> target = currentChannel();
    if (!target)
        co_return;
    try {
        co_await target->invokeMethod(method);
    } catch (...) {
    }
}

} // namespace orvy
