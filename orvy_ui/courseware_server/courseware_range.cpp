/*
 * Turns a Range header into the first and last byte to send, both inclusive. A header that is
 * absent or lacks the "bytes=" prefix gives a default-constructed range.
 */
#include "courseware_server/courseware_range.h"

#include <QList>

#include <optional>

namespace orvy {

namespace {

std::optional<qint64> decimal(const QByteArray &piece)
{
    bool ok = false;
    const qint64 value = piece.trimmed().toLongLong(&ok, 10);
    return ok ? std::optional<qint64>(value) : std::nullopt;
}

} // namespace

CoursewareRange CoursewareRange::fromHeader(const QByteArray &header, qint64 fileLength)
{
    static const QByteArray prefix = QByteArrayLiteral("bytes=");
    if (header.isNull() || !header.startsWith(prefix))
        return {};

    const QList<QByteArray> pieces = header.mid(prefix.size()).split('-');
    qint64 first = decimal(pieces.first()).value_or(0);
    std::optional<qint64> last = pieces.size() >= 2 ? decimal(pieces.last()) : std::nullopt;
    if (first < 0)
        first = 0;
    // An empty file ends here for every start.
    if (first >= fileLength)
        return { Kind::Unsatisfiable, 0, 0 };
    // For 1000 bytes, "bytes=500-" and "bytes=500-2000" both end at 999.
    if (!last || *last >= fileLength)
        last = fileLength - 1;
    else if (*last < first)
        last = first;
    return { Kind::Partial, first, *last };
}

} // namespace orvy
