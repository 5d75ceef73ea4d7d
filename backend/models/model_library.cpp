#include "models/model_library.h"

#include "base/text_format.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>

namespace orvy::backend {

ModelLibrary::ModelLibrary(QString modelRoot, QString modelDataRoot)
    : m_modelRoot(std::move(modelRoot))
    , m_modelDataRoot(std::move(modelDataRoot))
{
}

QString ModelLibrary::folderOf(const QString &id) const
{
    return m_modelRoot + u'/' + id;
}

QList<Manifest> ModelLibrary::installed() const
{
    QList<Manifest> out;
    const QStringList folders
        = QDir(m_modelRoot).entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name);
    for (const QString &id : folders) {
        if (auto manifest = find(id))
            out.append(*manifest);
    }
    return out;
}

std::optional<Manifest> ModelLibrary::find(const QString &id) const
{
    if (!isValidModelId(id))
        return std::nullopt;
    QFile file(folderOf(id) + u'/' + id + QStringLiteral(".json"));
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    auto manifest = Manifest::parse(file.readAll(), Manifest::Strictness::Installed, nullptr);
    // The folder name is what every route uses, so a manifest that claims another
    // id would make the model unreachable: skip it.
    if (!manifest || manifest->id != id)
        return std::nullopt;
    return manifest;
}

qint64 ModelLibrary::folderSize(const QString &path)
{
    qint64 total = 0;
    QDirIterator it(path, QDir::Files | QDir::Hidden | QDir::NoSymLinks,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        it.next();
        total += it.fileInfo().size();
    }
    return total;
}

QString ModelLibrary::previewFile(const Manifest &manifest) const
{
    if (manifest.preview.isEmpty())
        return {};
    const QString folder = QFileInfo(folderOf(manifest.id)).canonicalFilePath();
    const QFileInfo info(folderOf(manifest.id) + u'/' + manifest.preview);
    const QString resolved = info.canonicalFilePath();
    // A symbolic link inside the folder must not lead the preview route outside it.
    if (resolved.isEmpty() || !info.isFile() || !resolved.startsWith(folder + u'/'))
        return {};
    return resolved;
}

QJsonObject ModelLibrary::describe(const Manifest &m, const QString &language) const
{
    const qint64 size = folderSize(folderOf(m.id));
    const bool hasPreview = !previewFile(m).isEmpty();
    QJsonArray tags;
    for (const QString &tag : m.displayTags(language))
        tags.append(tag);
    return QJsonObject {
        { QStringLiteral("id"), m.id },
        { QStringLiteral("name"), m.displayName(language) },
        { QStringLiteral("description"), m.displayDescription(language) },
        { QStringLiteral("version"), m.version },
        { QStringLiteral("author"), m.author },
        { QStringLiteral("sizeText"), formatBytes(size) },
        { QStringLiteral("sizeBytes"), double(size) },
        { QStringLiteral("tags"), tags },
        { QStringLiteral("hasPreview"), hasPreview },
        { QStringLiteral("previewUrl"),
          hasPreview ? QStringLiteral("/api/models/%1/preview").arg(m.id) : QString() },
        { QStringLiteral("directory"), QDir::toNativeSeparators(folderOf(m.id)) },
        { QStringLiteral("dataDirectory"),
          QDir::toNativeSeparators(m_modelDataRoot + u'/' + m.id) },
    };
}

bool ModelLibrary::remove(const QString &id)
{
    if (!isValidModelId(id))
        return false;
    // Even a removal that fails half-way has changed the library.
    noteChanged();
    const QString folder = folderOf(id);
    // A model folder that is a link to somewhere else loses the link, never what
    // it points at.
    if (QFileInfo(folder).isSymLink())
        return QFile::remove(folder);
    // QDir::removeRecursively does not follow symbolic links into other folders,
    // so only what lies in the model's own folder goes.
    return QDir(folder).removeRecursively();
}

} // namespace orvy::backend
