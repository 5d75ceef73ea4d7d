#pragma once

#include "common/presenter_channel.h"

#include <QLocalServer>
#include <QObject>
#include <QPointer>

class QLocalSocket;

namespace orvy {

// The launcher's end of the channel to a model window opened for a step of a
// lesson (common/presenter_channel.h): a local socket only this user can
// reach, whose path the launch hands to the model window. It takes one
// connection, from a process of this user, and says the moves the window
// sends. Deleting the link closes the connection, and with it the window.
class ModelWindowLink : public QObject
{
    Q_OBJECT
public:
    explicit ModelWindowLink(QObject *parent = nullptr);

    // False when no socket could be made; the model then opens without it.
    bool listen();
    // The socket's path, for the launch.
    QString address() const { return m_server.fullServerName(); }
    bool isConnected() const { return !m_window.isNull(); }

Q_SIGNALS:
    void moved(orvy::PresenterChannel::Move move);

private:
    void accept();
    void read();

    QLocalServer m_server;
    QPointer<QLocalSocket> m_window;
};

} // namespace orvy
