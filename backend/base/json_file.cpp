#include "base/json_file.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QSaveFile>

#include <algorithm>
#include <cerrno>

namespace orvy::backend {

namespace JsonFile {

std::optional<QJsonDocument> read(const QString &path, QString *error)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        if (error)
            *error = file.errorString();
        return std::nullopt;
    }
    QJsonParseError parseError;
    QJsonDocument document = QJsonDocument::fromJson(file.readAll(), &parseError);
    if (parseError.error != QJsonParseError::NoError) {
        if (error)
            *error = parseError.errorString();
        return std::nullopt;
    }
    return document;
}

bool writeAtomically(const QString &path, const QByteArray &bytes,
                     QFileDevice::Permissions permissions, QString *error)
{
    errno = 0;
    QSaveFile file(path);
    const auto fail = [&file, error] {
        // Qt often has no words of its own for a failed flush ("Unknown
        // error"); the system's reason (errno) is what the user can act on.
        const int reason = errno;
        if (error)
            *error = reason != 0 ? qt_error_string(reason) : file.errorString();
        file.cancelWriting();
        return false;
    };
    if (!file.open(QIODevice::WriteOnly))
        return fail();
    // Narrow the permissions before the content is written, so a secret is never
    // readable by others, not even for a moment.
    if (permissions && !file.setPermissions(permissions))
        return fail();
    if (file.write(bytes) != bytes.size())
        return fail();
    // write() only fills Qt's buffer; the bytes meet the disk in flush(). QSaveFile
    // does not count a failed flush inside commit() as a write error and would
    // rename the short file over the good one, so flush here and look.
    if (!file.flush() || file.error() != QFileDevice::NoError)
        return fail();
    if (!file.commit()) {
        if (error)
            *error = file.errorString();
        return false;
    }
    return true;
}

bool writeAtomically(const QString &path, const QJsonDocument &document,
                     QFileDevice::Permissions permissions, QString *error)
{
    return writeAtomically(path, document.toJson(QJsonDocument::Indented), permissions, error);
}

int removeInterruptedWrites(const QString &folder, const QStringList &targets)
{
    // QSaveFile's temporary names: the target's name, a dot and six letters.
    static const QRegularExpression temporary(QStringLiteral("^(.+)\\.[A-Za-z]{6}$"));
    QList<QRegularExpression> wanted;
    for (const QString &target : targets)
        wanted.append(QRegularExpression::fromWildcard(target));
    int removed = 0;
    const QDir dir(folder);
    for (const QString &name : dir.entryList(QDir::Files | QDir::Hidden | QDir::NoSymLinks)) {
        const QRegularExpressionMatch match = temporary.match(name);
        if (!match.hasMatch())
            continue;
        const QString target = match.captured(1);
        const bool ours = std::any_of(wanted.cbegin(), wanted.cend(),
                                      [&target](const QRegularExpression &pattern) {
                                          return pattern.match(target).hasMatch();
                                      });
        if (ours && QFile::remove(dir.filePath(name)))
            ++removed;
    }
    return removed;
}

} // namespace JsonFile

} // namespace orvy::backend
