#pragma once

#include <QtGlobal>

namespace orvy::bench {

// A port on 127.0.0.1 that nothing listens on just now, for a server the
// benchmark starts itself (nginx, a backend).
quint16 freePort();
// Whether something accepts connections on 127.0.0.1:port within five seconds.
bool waitUntilListening(quint16 port);

} // namespace orvy::bench
