#include "courseware_server/courseware_assets.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

namespace orvy {

namespace CoursewareAssets {

namespace {

[[noreturn]] void fail(const QString &text)
{
    throw CoursewareError(text.toStdString());
}

void copyOne(const QString &source, const QString &target)
{
    QFile in(source);
    if (!in.open(QIODevice::ReadOnly))
        fail(QStringLiteral("cannot read %1: %2").arg(source, in.errorString()));
    if (!QDir().mkpath(QFileInfo(target).absolutePath()))
        fail(QStringLiteral("cannot create the folder of %1").arg(target));
    QFile out(target);
    if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate))
        fail(QStringLiteral("cannot write %1: %2").arg(target, out.errorString()));
    // Resources are usually compressed in memory; copy in slices so a large
    // video never needs a second whole copy in memory.
    QByteArray buffer;
    while (!in.atEnd()) {
        buffer = in.read(1 << 20);
        if (buffer.isEmpty() && in.error() != QFile::NoError)
            fail(QStringLiteral("cannot read %1: %2").arg(source, in.errorString()));
        if (out.write(buffer) != buffer.size())
            fail(QStringLiteral("cannot write %1: %2").arg(target, out.errorString()));
    }
    if (!out.flush())
        fail(QStringLiteral("cannot write %1: %2").arg(target, out.errorString()));
}

} // namespace

QString extractAssets(const QString &resourceRoot)
{
    // Qt reports no temporary folder when TMPDIR names a missing one; the copy
    // must not silently land in the working directory instead.
    const QString temporary = QDir::tempPath();
    if (temporary.isEmpty())
        fail(QStringLiteral("there is no temporary folder to copy the courseware into"));
    QTemporaryDir dir(QDir(temporary).filePath(QStringLiteral("orvy-courseware-XXXXXX")));
    if (!dir.isValid())
        fail(QStringLiteral("cannot create a temporary folder: %1").arg(dir.errorString()));
    const QDir target(dir.path());

    const QDir root(resourceRoot);
    QDirIterator it(resourceRoot, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString source = it.next();
        const QString relative = root.relativeFilePath(source);
        if (relative.isEmpty())
            continue;
        copyOne(source, target.filePath(relative));
    }
    // Kept only once complete: a copy that failed half-way is removed with
    // `dir` rather than left behind in the temporary folder.
    dir.setAutoRemove(false);
    return dir.path();
}

} // namespace CoursewareAssets

} // namespace orvy
