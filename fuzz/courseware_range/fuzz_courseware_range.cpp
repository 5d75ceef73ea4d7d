// The courseware server's reading of a Range header for a file of a given
// length. The input is eight bytes of file length, then the header's value.
// Invariant: a partial answer asks for bytes that exist, first to last, and
// at least one of them.
#include "fuzz_support.h"

#include "courseware_server/courseware_range.h"

#include <cstring>

using namespace orvy;

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    fuzz::startApplication(argc, argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    qint64 length = 0;
    if (size >= sizeof length) {
        std::memcpy(&length, data, sizeof length);
        data += sizeof length;
        size -= sizeof length;
    }
    // A file's length as fstat gives it: never negative.
    if (length < 0)
        length = -(length + 1);
    const QByteArray header = fuzz::bytesOf(data, size);
    const auto detail = [&] {
        return QStringLiteral("length %1, Range: %2").arg(length).arg(QString::fromLatin1(header));
    };
    for (const QByteArray &value : { header, QByteArray("bytes=") + header }) {
        const CoursewareRange range = CoursewareRange::fromHeader(value, length);
        switch (range.kind) {
        case CoursewareRange::Kind::Whole:
            break;
        case CoursewareRange::Kind::Unsatisfiable:
            break;
        case CoursewareRange::Kind::Partial:
            ORVY_FUZZ_CHECK(range.first >= 0, detail());
            ORVY_FUZZ_CHECK(range.first <= range.last, detail());
            ORVY_FUZZ_CHECK(range.last < length, detail());
            ORVY_FUZZ_CHECK(range.length() >= 1, detail());
            break;
        }
    }
    return 0;
}
