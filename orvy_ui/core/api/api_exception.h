#pragma once

#include <QByteArray>
#include <QString>

#include <exception>
#include <optional>

namespace orvy {

// Every failure the backend client raises derives from this one type, so a page
// can catch it once and show message() in place.
class OrvyError : public std::exception
{
public:
    explicit OrvyError(QString message);

    // The text shown to the user; it is also the text form of the failure.
    const QString &message() const { return m_message; }
    const char *what() const noexcept override { return m_utf8.constData(); }

private:
    QString m_message;
    QByteArray m_utf8;
};

// The backend could not be reached, or it answered with status 400 or above.
// statusCode() is the HTTP status for the latter and empty for the former (and
// for a method the client does not speak).
class ApiException : public OrvyError
{
public:
    explicit ApiException(QString message, std::optional<int> statusCode = std::nullopt);

    std::optional<int> statusCode() const { return m_statusCode; }

private:
    std::optional<int> m_statusCode;
};

// The backend refused because the teacher has locked what was asked
// (status 423) and the request carried no valid unlock: the teacher's PIN
// would open it. Kept apart so that whoever can ask for the PIN knows when to.
class TeacherLockedError : public ApiException
{
public:
    static constexpr int kStatus = 423;
    explicit TeacherLockedError(QString message);
};

// The backend answered, but not in the shape we read: a body that is not
// UTF-8, a member of the wrong type, an object where a list belongs, or an
// address that is not a URL at all. Kept apart from ApiException so that a
// status check never mistakes it for an answer of the backend.
class OrvyFormatError : public OrvyError
{
public:
    using OrvyError::OrvyError;
};

} // namespace orvy
