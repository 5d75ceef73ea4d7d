#pragma once

#include <QString>

#include <stdexcept>

namespace orvy {

// A failure while making the courseware's temporary copy; what() is the text
// the page shows.
class CoursewareError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
    QString text() const { return QString::fromUtf8(what()); }
};

namespace CoursewareAssets {

// The resource folder the application carries its courseware in.
inline constexpr char kResourceRoot[] = ":/courseware";

// Copies every file under `resourceRoot` into a fresh "orvy-courseware-…"
// directory of the system's temporary directory, keeping the relative paths,
// and returns that directory, which the caller removes when done. When a copy
// fails half-way, what was copied is removed. Throws CoursewareError.
QString extractAssets(const QString &resourceRoot = QString::fromLatin1(kResourceRoot));

} // namespace CoursewareAssets

} // namespace orvy
