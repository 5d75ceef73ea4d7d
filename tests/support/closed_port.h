#pragma once

#include <QtGlobal>

namespace orvy {

namespace OrvyTest {

// A loopback port nothing listens on, the same one for the whole process: a
// client pointed at it meets a refused connection rather than a stranger.
quint16 closedPort();

} // namespace OrvyTest

} // namespace orvy
