/*
 * Passes each failure's message down to OrvyError, which encodes it once, so that what() returns a
 * pointer valid while the exception lives.
 */
#include "core/api/api_exception.h"

#include <utility>

namespace orvy {

OrvyError::OrvyError(QString message)
    : m_message(std::move(message))
    , m_utf8(m_message.toUtf8())
{
}

ApiException::ApiException(QString message, std::optional<int> statusCode)
    : OrvyError(std::move(message))
    , m_statusCode(statusCode)
{
}

TeacherLockedError::TeacherLockedError(QString message)
    : ApiException(std::move(message), kStatus)
{
}

} // namespace orvy
