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
bool writeAtomically(const QString &path, const QByteArray &bytes,
                     QFileDevice::Permissions permissions = {});
bool writeAtomically(const QString &path, const QJsonDocument &document,
                     QFileDevice::Permissions permissions = {});

} // namespace JsonFile

} // namespace orvy::backend
