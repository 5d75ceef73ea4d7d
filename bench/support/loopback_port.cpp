/*
 * Finds a free loopback port and polls a port until a connection succeeds.
 */
#include "loopback_port.h"

#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>

namespace orvy::bench {

quint16 freePort()
{
    QTcpServer probe;
    // Port 0 lets the system choose; the probe closes on return, which frees the number.
    probe.listen(QHostAddress::LocalHost, 0);
    return probe.serverPort();
}

bool waitUntilListening(quint16 port)
{
    for (int attempt = 0; attempt < 100; ++attempt) {
        QTcpSocket socket;
        socket.connectToHost(QHostAddress::LocalHost, port);
        if (socket.waitForConnected(100))
            return true;
        QThread::msleep(50);
    }
    return false;
}

} // namespace orvy::bench
