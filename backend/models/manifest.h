#pragma once

#include <QJsonObject>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace orvy::backend {

bool isValidModelId(const QString &id);
// A path inside a model folder: relative, forward slashes, no "." or ".." segment.
bool isSafeRelativePath(const QString &path);

struct ManifestFile
{
    QString path;
    qint64 size = 0;
    QString sha256; // 64 lowercase hex digits
};

// A model's <id>.json: what it is called in both languages, which page starts it
// and which files make it up.
struct Manifest
{
    QString id;
    QString name, nameEn;
    QString description, descriptionEn;
    QString version;
    QString author;
    QStringList tags, tagsEn;
    QString entry;
    QString preview;
    QList<ManifestFile> files;
    QJsonObject raw;

    QString displayName(const QString &language) const;
    QString displayDescription(const QString &language) const;
    QStringList displayTags(const QString &language) const;
    qint64 totalSize() const;

    enum class Strictness {
        Installed, // a folder dropped in by hand: the file list may be missing
        Remote // something we download: every file needs its size and sha256
    };
    static std::optional<Manifest> parse(const QByteArray &json, Strictness strictness,
                                         QString *error);
};

} // namespace orvy::backend
