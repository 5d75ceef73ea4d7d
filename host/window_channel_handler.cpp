#include "window_channel_handler.h"

#include "live_display_size.h"

#include <QGuiApplication>
#include <QPointer>
#include <QWidget>
#include <QWindow>

namespace orvy {

namespace OrvyWindowChannel {

OrvyMethodReply handle(QWidget *window, const QString &method, const QVariant &arguments)
{
    if (!window)
        return OrvyMethodReply::notImplemented();

    if (method == QLatin1String("minimize")) {
        window->showMinimized();
        return OrvyMethodReply::success();
    }
    if (method == QLatin1String("toggleMaximize")) {
        // Qt keeps the user's own geometry while maximised and brings it back
        // on showNormal, so a second toggle returns to the earlier frame.
        if (window->isMaximized())
            window->showNormal();
        else
            window->showMaximized();
        return OrvyMethodReply::success();
    }
    if (method == QLatin1String("close")) {
        // close() rather than deleting: the last window closing ends the program.
        window->close();
        return OrvyMethodReply::success();
    }
    if (method == QLatin1String("isMaximized"))
        return OrvyMethodReply::success(window->isMaximized());
    if (method == QLatin1String("beginDrag")) {
        // A system move only makes sense while a button is held: the window
        // manager then follows the pointer until it is released.
        if (QGuiApplication::mouseButtons() != Qt::NoButton) {
            if (QWindow *handle = window->windowHandle())
                handle->startSystemMove();
        }
        return OrvyMethodReply::success();
    }
    if (method == QLatin1String("setDisplaySize")) {
        if (const auto away = LiveDisplaySize::apply(*window, arguments.toInt()))
            return OrvyMethodReply::success(*away);
        return OrvyMethodReply::error(QStringLiteral("invalid-size"));
    }
    return OrvyMethodReply::notImplemented();
}

void install(OrvyMethodChannel &channel, QWidget *window)
{
    QPointer<QWidget> weak(window);
    channel.setMethodCallHandler([weak](const QString &method, const QVariant &arguments,
                                        OrvyMethodChannel::Respond respond) {
        respond(handle(weak.data(), method, arguments));
    });
}

} // namespace OrvyWindowChannel

} // namespace orvy
