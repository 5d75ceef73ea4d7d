#pragma once

#include <QByteArray>
#include <QtGlobal>

namespace orvy {

// How one request's Range header shapes the answer for a file of a given
// length. The reading is deliberately lenient (the first and the last number
// of the value, whatever lies between), so old and odd clients still get bytes
// rather than an error.
struct CoursewareRange
{
    enum class Kind {
        Whole, // 200: no usable Range header
        Partial, // 206: bytes first..last inclusive
        Unsatisfiable, // 416: the start lies at or past the end of the file
    };
    Kind kind = Kind::Whole;
    qint64 first = 0;
    qint64 last = 0;

    qint64 length() const { return last - first + 1; }

    // `header` is the Range header's value, or a null array when there is none.
    static CoursewareRange fromHeader(const QByteArray &header, qint64 fileLength);
};

} // namespace orvy
