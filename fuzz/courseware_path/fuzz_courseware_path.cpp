// The courseware server's request path, from the raw bytes after GET to the
// file it opens: percent-decoding, the default page, and the normalisation
// that keeps ".." from climbing. Invariant: the file opened lies inside the
// copy's root, whatever the path.
#include "fuzz_support.h"

#include "courseware_server/courseware_paths.h"

#include <QDir>
#include <QFile>

using namespace orvy;

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    fuzz::startApplication(argc, argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static const QString root = QStringLiteral("/srv/course/copy");
    const QByteArray raw = fuzz::bytesOf(data, size);
    const std::optional<QString> decoded = CoursewarePaths::decodePath(raw);
    if (!decoded)
        return 0; // answered with 400
    ORVY_FUZZ_CHECK(!decoded->contains(QChar(0)), *decoded);
    const QString relative = CoursewarePaths::relativePath(*decoded);
    const QString normalized = CoursewarePaths::normalize(relative);

    // What the server opens is <root>/<normalized>, as bytes for open(2).
    const QByteArray opened = QFile::encodeName(root) + '/' + QFile::encodeName(normalized);
    ORVY_FUZZ_CHECK(!opened.contains('\0'), normalized);
    ORVY_FUZZ_CHECK(!normalized.startsWith(u'/'), normalized);
    for (const QString &piece : normalized.split(u'/'))
        ORVY_FUZZ_CHECK(piece != QStringLiteral("..") && piece != QStringLiteral("."), normalized);
    const QString resolved = QDir::cleanPath(QFile::decodeName(opened));
    ORVY_FUZZ_CHECK(
        resolved == root || resolved.startsWith(root + u'/'),
        QStringLiteral("%1 -> %2").arg(QString::fromLatin1(raw.toPercentEncoding()), resolved));
    CoursewarePaths::mimeOf(relative);
    return 0;
}
