#include "support/closed_port.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace orvy {

namespace OrvyTest {

quint16 closedPort()
{
    // Bound but never listening, and kept until the process ends: a connection
    // to it is refused, and no other program (tests run side by side) can take
    // the port in the meantime, as they could one merely let go.
    static const quint16 port = [] {
        const int held = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        if (held < 0)
            return quint16(0);
        sockaddr_in address {};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        address.sin_port = 0;
        socklen_t length = sizeof address;
        if (::bind(held, reinterpret_cast<sockaddr *>(&address), sizeof address) != 0
            || ::getsockname(held, reinterpret_cast<sockaddr *>(&address), &length) != 0) {
            ::close(held);
            return quint16(0);
        }
        return quint16(ntohs(address.sin_port));
    }();
    return port;
}

} // namespace OrvyTest

} // namespace orvy
