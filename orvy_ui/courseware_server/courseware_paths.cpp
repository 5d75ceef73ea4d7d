/*
 * Turns the raw path of a request into a relative file path and picks the MIME type for it.
 * Escapes have to be decoded before normalize runs, because "%2e%2e" only becomes a ".." piece
 * once decoded. The functions share no state and work on their arguments alone.
 */
#include "courseware_server/courseware_paths.h"

#include <QStringConverter>
#include <QStringList>

namespace orvy {

namespace CoursewarePaths {

namespace {

int hexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

} // namespace

std::optional<QString> decodePath(const QByteArray &rawPath)
{
    // Escapes are gathered as bytes first and decoded as UTF-8 together, since one character may
    // span several of them: "%E4%B8%AD" is a single character.
    QByteArray bytes;
    bytes.reserve(rawPath.size());
    for (qsizetype i = 0; i < rawPath.size(); ++i) {
        const char c = rawPath.at(i);
        if (c != '%') {
            bytes.append(c);
            continue;
        }
        // Both digits must exist: "%4" has size 2, so 0 + 2 >= 2 rejects it, while "%41" passes.
        if (i + 2 >= rawPath.size())
            return std::nullopt;
        const int high = hexValue(rawPath.at(i + 1));
        const int low = hexValue(rawPath.at(i + 2));
        if (high < 0 || low < 0)
            return std::nullopt;
        bytes.append(char(high * 16 + low));
        i += 2;
    }
    if (bytes.contains('\0'))
        return std::nullopt;
    // Stateless makes a sequence cut off at the end count as an error instead of being held for a
    // later call.
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = utf8.decode(bytes);
    if (utf8.hasError())
        return std::nullopt;
    return text;
}

QString relativePath(const QString &decodedPath)
{
    QString path = decodedPath;
    if (path.isEmpty() || path == QLatin1String("/"))
        path = QStringLiteral("/index.html");
    qsizetype slashes = 0;
    while (slashes < path.size() && path.at(slashes) == u'/')
        ++slashes;
    return path.mid(slashes);
}

QString normalize(const QString &path)
{
    QStringList kept;
    for (const QString &piece : path.split(u'/')) {
        if (piece.isEmpty() || piece == QLatin1String("."))
            continue;
        // With nothing kept, ".." is dropped, so "a/../../b" gives "b".
        if (piece == QLatin1String("..")) {
            if (!kept.isEmpty())
                kept.removeLast();
            continue;
        }
        kept.append(piece);
    }
    return kept.join(u'/');
}

QByteArray mimeOf(const QString &path)
{
    // Without a dot, lastIndexOf gives -1 and the whole path is taken as the extension.
    const QString extension = path.mid(path.lastIndexOf(u'.') + 1).toLower();
    struct Entry
    {
        const char *extension;
        const char *type;
    };
    static constexpr Entry table[] = {
        { "html", "text/html" },     { "htm", "text/html" },         { "css", "text/css" },
        { "js", "text/javascript" }, { "json", "application/json" }, { "png", "image/png" },
        { "jpg", "image/jpeg" },     { "jpeg", "image/jpeg" },       { "gif", "image/gif" },
        { "svg", "image/svg+xml" },  { "mp4", "video/mp4" },         { "webm", "video/webm" },
        { "ico", "image/x-icon" },
    };
    for (const Entry &entry : table) {
        if (extension == QLatin1String(entry.extension))
            return entry.type;
    }
    return "application/octet-stream";
}

} // namespace CoursewarePaths

} // namespace orvy
