/*
 * Builds the tree in a hidden temporary folder beside the destination and moves it into place once
 * no problem is left. build() checks the two paths, then has one Builder name the models, copy
 * them and write index.json last. A faulty model adds to the problems but does not stop the next
 * one. The order matters: a manifest is rewritten from the sizes and digests taken while copying,
 * and the index holds the digest of the rewritten manifest.
 */
#include "publishing/source_tree_builder.h"

#include "downloads/sha256.h"
#include "models/manifest.h"
#include "publishing/manifest_text.h"
#include "publishing/published_index.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>

namespace orvy::backend::SourceTreeBuilder {

namespace {

constexpr qint64 kPiece = 1024 * 1024;
// 0644 for files and, with the execute bits added below, 0755 for folders, which cannot be entered
// without them.
const auto kFileMode = QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup
    | QFileDevice::ReadOther;
const auto kFolderMode
    = kFileMode | QFileDevice::ExeOwner | QFileDevice::ExeGroup | QFileDevice::ExeOther;

// Copies a file and takes its size and sha256 in the same pass.
bool copyMeasured(const QString &from, const QString &to, ManifestFile *measured, QString *error)
{
    QFile source(from);
    if (!source.open(QIODevice::ReadOnly)) {
        *error = QStringLiteral("%1: %2").arg(from, source.errorString());
        return false;
    }
    // A path such as "textures/wood.png" needs its subfolder first, since opening a file creates
    // no folders. The result is not looked at, because the open below then fails and reports it.
    QDir().mkpath(QFileInfo(to).path());
    QFile target(to);
    if (!target.open(QIODevice::WriteOnly | QIODevice::NewOnly)) {
        *error = QStringLiteral("%1: %2").arg(to, target.errorString());
        return false;
    }
    Sha256 hash;
    measured->size = 0;
    while (true) {
        const QByteArray piece = source.read(kPiece);
        // read() gives an empty array both at the end and on a failure; source.error() after the
        // loop tells them apart.
        if (piece.isEmpty())
            break;
        hash.add(piece);
        measured->size += piece.size();
        if (target.write(piece) != piece.size()) {
            *error = QStringLiteral("%1: %2").arg(to, target.errorString());
            return false;
        }
    }
    if (source.error() != QFileDevice::NoError) {
        *error = QStringLiteral("%1: %2").arg(from, source.errorString());
        return false;
    }
    // QFile buffers writes, so a full disk may show only here; without the flush a short file
    // could pass as copied.
    if (!target.flush()) {
        *error = QStringLiteral("%1: %2").arg(to, target.errorString());
        return false;
    }
    measured->sha256 = hash.hexDigest();
    return true;
}

// Fails if the file is there already. The parent folder must exist, as none is made here.
bool writeFile(const QString &path, const QByteArray &bytes, QString *error)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly) || file.write(bytes) != bytes.size()
        || !file.flush()) {
        *error = QStringLiteral("%1: %2").arg(path, file.errorString());
        return false;
    }
    return true;
}

// Looks at each part, so "textures/.cache/a.png" is hidden because of its folder, though the
// file's own name has no leading dot.
bool hasHiddenPart(const QString &relativePath)
{
    const QStringList parts = relativePath.split(u'/');
    return std::any_of(parts.cbegin(), parts.cend(),
                       [](const QString &part) { return part.startsWith(u'.'); });
}

// Every file of a model folder as it is published: relative paths in byte
// order, without the manifest and without hidden files and folders.
QStringList modelFiles(const QString &folder, const QString &manifestName)
{
    QStringList files;
    const QDir root(folder);
    QDirIterator it(folder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = root.relativeFilePath(it.next());
        // Only the manifest at the top is left out: for the model "oak", "oak.json" is dropped but
        // "extra/oak.json" is published.
        if (path != manifestName && !hasHiddenPart(path))
            files.append(path);
    }
    std::sort(files.begin(), files.end());
    return files;
}

// Holds the state of one build. modelIds() comes first, then buildModel() for each id it gave, and
// finish() last; a problem from one of them keeps the index from being written.
class Builder
{
public:
    Builder(const QString &modelsFolder, QString stage)
        : m_models(modelsFolder)
        , m_stage(std::move(stage))
    {
    }

    // Gives the ids in the order the index will list them. Entries that do not fit the folders
    // become problems, yet the fitting ids are still returned, so their models are checked in the
    // same run.
    QStringList modelIds()
    {
        QStringList folders;
        for (const QString &name :
             m_models.entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name))
            folders.append(name);
        const QString orderFile = m_models.filePath(QStringLiteral("index.json"));
        if (!QFileInfo::exists(orderFile))
            return folders;
        QFile file(orderFile);
        const QJsonValue listed = file.open(QIODevice::ReadOnly)
            ? QJsonDocument::fromJson(file.readAll()).object().value(QStringLiteral("models"))
            : QJsonValue();
        if (!listed.isArray()) {
            m_result.problems.append(
                QStringLiteral("%1: no \"models\" list to take the order from").arg(orderFile));
            return {};
        }
        QStringList ids;
        for (const QJsonValue &value : listed.toArray()) {
            const QString id = value.toString();
            if (!folders.contains(id))
                m_result.problems.append(
                    QStringLiteral("%1: lists \"%2\", which has no folder here")
                        .arg(orderFile, id));
            else if (ids.contains(id))
                m_result.problems.append(
                    QStringLiteral("%1: lists \"%2\" twice").arg(orderFile, id));
            else
                ids.append(id);
        }
        // The check in the other direction: with folders a, b, c and the list [c, a], the ids are
        // c, a and the unlisted b is a problem.
        for (const QString &folder : std::as_const(folders)) {
            if (!ids.contains(folder))
                m_result.problems.append(QStringLiteral("%1: does not list the model folder \"%2\"")
                                             .arg(orderFile, folder));
        }
        return ids;
    }

    // Copies one model into the stage and returns at its first problem. The index entry is added
    // last, so a model that failed midway is not listed; its partial copy goes away with the
    // stage.
    void buildModel(const QString &id)
    {
        const QString folder = m_models.filePath(id);
        const QString manifestName = id + QStringLiteral(".json");
        const QString manifestPath = folder + u'/' + manifestName;
        auto problem = [this](const QString &where, const QString &what) {
            m_result.problems.append(QStringLiteral("%1: %2").arg(where, what));
        };
        if (!isValidModelId(id))
            return problem(folder, QStringLiteral("not a valid model id (a-z, 0-9 and '-')"));
        QFile file(manifestPath);
        if (!file.open(QIODevice::ReadOnly))
            return problem(manifestPath, file.errorString());
        const QByteArray written = file.readAll();
        QString error;
        const auto manifest = Manifest::parse(written, Manifest::Strictness::Installed, &error);
        if (!manifest)
            return problem(manifestPath, error);
        if (manifest->id != id)
            return problem(manifestPath,
                           QStringLiteral("names the model \"%1\", not its folder's \"%2\"")
                               .arg(manifest->id, id));

        const QStringList paths = modelFiles(folder, manifestName);
        // Both must be among the files about to be published, so a hidden or absent one is
        // refused. An empty value is taken as not given.
        for (const QString &required : { manifest->entry, manifest->preview }) {
            if (!required.isEmpty() && !paths.contains(required))
                return problem(
                    manifestPath,
                    QStringLiteral("\"%1\" is not one of the model's files").arg(required));
        }
        const QString target = m_stage + QStringLiteral("/model/") + id;
        QList<ManifestFile> files;
        for (const QString &path : paths) {
            if (!isSafeRelativePath(path))
                return problem(folder + u'/' + path,
                               QStringLiteral("cannot be published under this name"));
            ManifestFile measured;
            measured.path = path;
            if (!copyMeasured(folder + u'/' + path, target + u'/' + path, &measured, &error))
                return problem(manifestPath, error);
            files.append(measured);
            m_result.bytes += measured.size;
        }
        const auto rewritten = ManifestText::withFiles(written, files, &error);
        if (!rewritten)
            return problem(manifestPath, error);
        // What the backend will make of it, so a tree it would refuse is never published.
        if (!Manifest::parse(*rewritten, Manifest::Strictness::Remote, &error))
            return problem(manifestPath, error);
        if (!writeFile(target + u'/' + manifestName, *rewritten, &error))
            return problem(manifestPath, error);
        // Hashed over the rewritten bytes, not the author's, because TreeVerifier compares this
        // digest with the manifest as published.
        Sha256 hash;
        hash.add(*rewritten);
        m_index.models.append(id);
        m_index.manifestSha256.insert(id, hash.hexDigest());
        m_result.files += int(files.size());
    }

    TreeBuild finish()
    {
        QString error;
        if (m_result.ok()
            && !writeFile(m_stage + QStringLiteral("/index.json"), m_index.toJson(), &error))
            m_result.problems.append(error);
        m_result.models = int(m_index.models.size());
        return m_result;
    }

private:
    QDir m_models;
    QString m_stage;
    PublishedIndex m_index;
    TreeBuild m_result;
};

// Keeps build() from replacing a folder of something else. Hidden entries count as content, so a
// folder with just a dotfile is not empty and must have both index.json and the model folder to
// pass.
bool isSourceTreeOrEmpty(const QString &path)
{
    const QDir dir(path);
    if (dir.isEmpty(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot))
        return true;
    return QFileInfo(dir.filePath(QStringLiteral("index.json"))).isFile()
        && QFileInfo(dir.filePath(QStringLiteral("model"))).isDir();
}

// A tree is served to everyone, whatever the umask of whoever built it.
void makeReadable(const QString &tree)
{
    // QTemporaryDir creates its folder for the owner alone, so the top folder has to be opened up
    // as well as what it holds.
    QFile::setPermissions(tree, kFolderMode);
    QDirIterator it(tree, QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QFileInfo entry(it.next());
        QFile::setPermissions(entry.filePath(), entry.isDir() ? kFolderMode : kFileMode);
    }
}

// The path with its existing part resolved (links followed), for comparing
// with another resolved path; the part not made yet is kept as given.
QString resolvedPath(const QString &absolutePath)
{
    QFileInfo existing(absolutePath);
    QString rest;
    // Climbs to the nearest ancestor that exists and collects the names passed. For
    // /srv/pub/new/tree, where /srv/pub links to /data, rest becomes /new/tree and the result
    // /data/new/tree.
    while (!existing.exists() && !existing.isRoot()) {
        rest = u'/' + existing.fileName() + rest;
        existing = QFileInfo(existing.absolutePath());
    }
    return QDir::cleanPath(existing.canonicalFilePath() + rest);
}

bool renamePath(const QString &from, const QString &to)
{
    // rename(2) itself: it also replaces an empty folder, which Qt's rename will not.
    return std::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) == 0;
}

QString swapIn(const QString &stage, const QString &out)
{
    const QFileInfo target(out);
    if (!target.exists())
        return renamePath(stage, out) ? QString()
                                      : QStringLiteral("%1: cannot be created").arg(out);
    // Makes an empty folder, whose place the old tree takes by the rename. On success the old tree
    // is deleted when this object goes out of scope.
    QTemporaryDir old(target.absolutePath() + QStringLiteral("/.") + target.fileName()
                      + QStringLiteral(".old.XXXXXX"));
    if (!old.isValid() || !renamePath(out, old.path()))
        return QStringLiteral("%1: cannot be replaced").arg(out);
    if (!renamePath(stage, out)) {
        renamePath(old.path(), out);
        // If moving the old tree back failed too, it still sits in this folder, and auto-removal
        // would delete it.
        old.setAutoRemove(false);
        return QStringLiteral("%1: cannot be replaced").arg(out);
    }
    return {};
}

} // namespace

TreeBuild build(const QString &modelsFolder, const QString &out)
{
    TreeBuild refused;
    const QFileInfo models(modelsFolder);
    if (!models.isDir()) {
        refused.problems.append(QStringLiteral("%1: no such folder").arg(modelsFolder));
        return refused;
    }
    const QString modelsPath = models.canonicalFilePath();
    const QString outPath = QFileInfo(out).absoluteFilePath();
    const QString outResolved = resolvedPath(outPath);
    // Links are resolved on both sides, or a link leading into the models folder would pass as
    // outside. The added slash keeps siblings apart: /data/models-out is not inside /data/models.
    if (outResolved == modelsPath || outResolved.startsWith(modelsPath + u'/')) {
        refused.problems.append(
            QStringLiteral("%1: the tree must be written outside the models folder").arg(out));
        return refused;
    }
    if (QFileInfo(outPath).exists()
        && (!QFileInfo(outPath).isDir() || !isSourceTreeOrEmpty(outPath))) {
        refused.problems.append(
            QStringLiteral("%1 exists and is not a source tree; not replacing it").arg(out));
        return refused;
    }

    const QString parent = QFileInfo(outPath).absolutePath();
    if (!QDir().mkpath(parent)) {
        refused.problems.append(QStringLiteral("%1: cannot be created").arg(parent));
        return refused;
    }
    // Made in the destination's parent, because rename(2) does not work across file systems. Its
    // destructor clears the partial tree on the early returns below.
    QTemporaryDir stage(parent + QStringLiteral("/.") + QFileInfo(outPath).fileName()
                        + QStringLiteral(".XXXXXX"));
    if (!stage.isValid()) {
        refused.problems.append(QStringLiteral("%1: %2").arg(parent, stage.errorString()));
        return refused;
    }
    Builder builder(modelsFolder, stage.path());
    for (const QString &id : builder.modelIds())
        builder.buildModel(id);
    TreeBuild result = builder.finish();
    if (!result.ok())
        return result;
    makeReadable(stage.path());
    // The old tree goes as a whole, with an index.json.sig if it had one. None is written here, so
    // the new index has to be signed after each build.
    if (const QString error = swapIn(stage.path(), outPath); !error.isEmpty())
        result.problems.append(error);
    return result;
}

} // namespace orvy::backend::SourceTreeBuilder
