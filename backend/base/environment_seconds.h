#pragma once

#include <chrono>

namespace orvy::backend {

// A time limit in whole seconds from the environment variable `name` (1 to 86400),
// so tests can shorten a limit the program otherwise keeps; `fallback` when the
// variable is unset, and also, with a warning, when it is not such a number.
std::chrono::seconds secondsFromEnvironment(const char *name, std::chrono::seconds fallback);

} // namespace orvy::backend
