#pragma once

#include <QFileDevice>
#include <QJsonDocument>
#include <QString>
#include <QStringList>

#include <optional>

namespace orvy::backend {

// Small file helpers shared by the stores: whole-file reads and atomic writes,
// so a crash mid-write never leaves a half-written settings or cache file.
namespace JsonFile {

std::optional<QJsonDocument> read(const QString &path, QString *error = nullptr);
// Replaces the file only once every byte has reached the disk; on any failure
// (a full disk included) the old file stays as it was and error says why.
bool writeAtomically(const QString &path, const QByteArray &bytes,
                     QFileDevice::Permissions permissions = {}, QString *error = nullptr);
bool writeAtomically(const QString &path, const QJsonDocument &document,
                     QFileDevice::Permissions permissions = {}, QString *error = nullptr);

// A write cut short by a crash or a power cut leaves its temporary file beside
// the target where the file system has no unnamed temporary files (Qt's
// writer falls back to "<target>.XXXXXX", six random letters). Removes those in `folder`
// whose target name matches one of `targets` (wildcards, e.g. "*.json"), and
// nothing else: no other names, no links, no folders, nothing below `folder`.
// Only for a moment when no write of ours can be under way there (the home
// lock is held, nothing has started writing yet). Returns how many went.
int removeInterruptedWrites(const QString &folder, const QStringList &targets);

} // namespace JsonFile

} // namespace orvy::backend
