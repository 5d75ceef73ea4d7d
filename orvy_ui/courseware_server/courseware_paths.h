#pragma once

#include <QString>

#include <optional>

namespace orvy {

// The pure path rules of the courseware server: how a request path becomes a
// file inside the copy, and which MIME type a file is sent with.
namespace CoursewarePaths {

// Decodes the percent-escapes of a URL path as UTF-8. Returns nothing for a
// malformed escape ("%", "%4", "%zz"), for bytes that are not UTF-8 and for an
// encoded NUL, which could otherwise cut the path short at the file system.
std::optional<QString> decodePath(const QByteArray &rawPath);

// The request's relative path: "/" and "" mean "/index.html"; every leading
// "/" is then removed. It is what a 404 names and what the MIME type is read
// from.
QString relativePath(const QString &decodedPath);

// Drops empty and "." pieces and lets ".." remove the last kept piece, so the
// result never starts with "/" and never leads above the copy's root.
QString normalize(const QString &path);

// The MIME type for the text after the last "." of the whole path.
QByteArray mimeOf(const QString &path);

} // namespace CoursewarePaths

} // namespace orvy
