#pragma once

#include <sys/resource.h>

namespace orvy {

namespace OrvyTest {

// Raises this process's soft limit on open files to `wanted`, for a test that
// holds many connections at once. False when the hard limit is lower or the
// limit cannot be read or set.
bool ensureOpenFiles(rlim_t wanted);

} // namespace OrvyTest

} // namespace orvy
