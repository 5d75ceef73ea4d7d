#pragma once

#include <QString>

#include <exception>

namespace orvy {

// The text a failure shows in place: the client's own failures carry it as
// their message; anything else says what it is.
QString failureText(const std::exception_ptr &failure);

} // namespace orvy
