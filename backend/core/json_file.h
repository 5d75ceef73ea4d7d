#pragma once

#include <QFileDevice>
#include <QJsonDocument>
#include <QString>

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

} // namespace JsonFile

} // namespace orvy::backend
