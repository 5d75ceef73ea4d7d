#pragma once

#include "models/manifest.h"

#include <QByteArray>
#include <QHash>
#include <QString>

#include <memory>

#include <sys/stat.h>
#include <sys/types.h>

namespace orvy::backend {

// One installed model held open as it was at one moment: its manifest's bytes and
// a descriptor for every file the manifest lists, all reached through one open
// descriptor of the model's folder.
//
// A re-install never writes into a model folder: it moves a complete new folder
// into place and deletes the old one. Files opened here are therefore either all
// of the old version or all of the new one, and they stay readable after the old
// folder is deleted, for as long as this view lives. Whoever was handed the
// manifest of a view can be served the files of that same view, whatever was
// installed meanwhile. Paths are walked one segment at a time without following
// symbolic links, so nothing outside the folder can be reached.
//
// Safe to use from several threads at once: nothing changes after open().
class ModelView
{
public:
    struct File
    {
        int descriptor = -1;
        qint64 size = 0;
        QString sha256;
    };

    ~ModelView();
    ModelView(const ModelView &) = delete;
    ModelView &operator=(const ModelView &) = delete;

    // Opens the model <modelRoot>/<id>. Only a model whose manifest lists every
    // file with its size and sha256 can be opened, and each file must be there
    // with that size. Null, with problem saying why, otherwise.
    static std::shared_ptr<const ModelView> open(const QString &modelRoot, const QString &id,
                                                 QString *problem);

    const QString &id() const { return m_manifest.id; }
    const Manifest &manifest() const { return m_manifest; }
    const QByteArray &manifestBytes() const { return m_manifestBytes; }
    // A file the manifest lists, or null.
    const File *file(const QString &path) const;
    // A new descriptor of the file, with its own read position, for a caller
    // who closes it; -1 when none can be had.
    static int reopen(const File &file);

    // Whether the model installed now is still the one this view holds.
    bool isCurrent(const QString &modelRoot) const;

private:
    ModelView() = default;
    struct Identity
    {
        dev_t device = 0;
        ino_t inode = 0;
        qint64 size = 0;
        qint64 modifiedNs = 0;
        bool operator==(const Identity &) const = default;
    };
    static Identity identityOf(const struct ::stat &info);
    enum class Attempt { Opened, Failed, Raced };
    Attempt tryOpen(const QString &modelRoot, const QString &id, QString *problem);

    int m_folder = -1;
    Identity m_folderIdentity;
    Identity m_manifestIdentity;
    QByteArray m_manifestBytes;
    Manifest m_manifest;
    QHash<QString, File> m_files;
};

} // namespace orvy::backend
