/*
 * Reads whole JSON files and replaces files through QSaveFile, which collects the new content
 * apart from the target until commit(). The JSON overload only serialises and hands over to the
 * byte one.
 */
#include "core/json_file.h"

#include <QFile>
#include <QSaveFile>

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
    // An empty file is a parse error too, so it yields nothing rather than an empty document.
    if (parseError.error != QJsonParseError::NoError) {
        if (error)
            *error = parseError.errorString();
        return std::nullopt;
    }
    return document;
}

bool writeAtomically(const QString &path, const QByteArray &bytes,
                     QFileDevice::Permissions permissions)
{
    QSaveFile file(path);
    // Each return before commit() drops the QSaveFile uncommitted, which discards the new content
    // and leaves the target untouched.
    if (!file.open(QIODevice::WriteOnly))
        return false;
    // Narrow the permissions before the content is written, so a secret is never
    // readable by others, not even for a moment.
    if (permissions && !file.setPermissions(permissions))
        return false;
    if (file.write(bytes) != bytes.size())
        return false;
    return file.commit();
}

bool writeAtomically(const QString &path, const QJsonDocument &document,
                     QFileDevice::Permissions permissions)
{
    return writeAtomically(path, document.toJson(QJsonDocument::Indented), permissions);
}

} // namespace JsonFile

} // namespace orvy::backend
