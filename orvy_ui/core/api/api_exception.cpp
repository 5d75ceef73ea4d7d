#include "api_exception.h"

#include <utility>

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
