#include "core/model_window_link.h"

#include <QDir>
#include <QLocalSocket>
#include <QStandardPaths>
#include <QUuid>

#include <sys/socket.h>
#include <unistd.h>

namespace orvy {

namespace {

// The socket is made for this user alone; a peer of another user (root
// aside, who could reach anything anyway) is turned away all the same.
bool isSameUser(const QLocalSocket &socket)
{
    ucred peer {};
    socklen_t size = sizeof(peer);
    if (::getsockopt(int(socket.socketDescriptor()), SOL_SOCKET, SO_PEERCRED, &peer, &size) != 0)
        return false;
    return peer.uid == ::getuid();
}

} // namespace

ModelWindowLink::ModelWindowLink(QObject *parent)
    : QObject(parent)
{
    m_server.setSocketOptions(QLocalServer::UserAccessOption);
    m_server.setMaxPendingConnections(1);
    connect(&m_server, &QLocalServer::newConnection, this, &ModelWindowLink::accept);
}

bool ModelWindowLink::listen()
{
    // The user's runtime folder is theirs alone; a fresh name per step keeps a
    // window that comes up late for a step already left from joining the next.
    QString folder = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (folder.isEmpty())
        folder = QDir::tempPath();
    const QString name = QStringLiteral("orvy-presenter-%1")
                             .arg(QUuid::createUuid().toString(QUuid::Id128).left(20));
    return m_server.listen(folder + u'/' + name);
}

void ModelWindowLink::accept()
{
    while (QLocalSocket *socket = m_server.nextPendingConnection()) {
        if (m_window || !isSameUser(*socket)) {
            socket->abort();
            socket->deleteLater();
            continue;
        }
        m_window = socket;
        connect(socket, &QLocalSocket::readyRead, this, &ModelWindowLink::read);
        read();
    }
}

void ModelWindowLink::read()
{
    while (m_window && m_window->canReadLine()) {
        if (const auto move = PresenterChannel::parse(m_window->readLine()))
            Q_EMIT moved(*move);
    }
}

} // namespace orvy
