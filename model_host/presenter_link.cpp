#include "presenter_link.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QWidget>

namespace orvy::backend {

namespace {

// The same wait the launcher's other local sockets allow a peer that is up.
constexpr int kConnectMs = 5000;

} // namespace

PresenterLink::PresenterLink(QWidget *window)
    : QObject(window)
    , m_window(window)
{
    // The launcher letting go ends the window, and so does the launcher ending.
    connect(&m_socket, &QLocalSocket::disconnected, qApp, &QCoreApplication::quit,
            Qt::QueuedConnection);
}

bool PresenterLink::connectTo(const QString &address)
{
    m_socket.connectToServer(address);
    if (!m_socket.waitForConnected(kConnectMs))
        return false;
    qApp->installEventFilter(this);
    return true;
}

bool PresenterLink::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() != QEvent::KeyPress)
        return false;
    const auto *key = static_cast<QKeyEvent *>(event);
    // A chord (Ctrl+Page Down, Alt+Left) is the page's.
    if (key->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier))
        return false;
    const bool passedOn = watched == m_window;
    switch (key->key()) {
    case Qt::Key_PageDown:
        send(PresenterChannel::Move::Next);
        return true;
    case Qt::Key_PageUp:
        send(PresenterChannel::Move::Previous);
        return true;
    case Qt::Key_Escape:
        send(PresenterChannel::Move::End);
        return true;
    case Qt::Key_Right:
        if (passedOn)
            send(PresenterChannel::Move::Next);
        return passedOn;
    case Qt::Key_Left:
        if (passedOn)
            send(PresenterChannel::Move::Previous);
        return passedOn;
    default:
        return false;
    }
}

void PresenterLink::send(PresenterChannel::Move move)
{
    m_socket.write(PresenterChannel::line(move));
    m_socket.flush();
}

} // namespace orvy::backend
