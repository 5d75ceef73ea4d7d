#include "sources/source_catalog.h"

#include "base/json_file.h"

#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QtConcurrent/QtConcurrentRun>

#include <qcoro/qcorofuture.h>

namespace orvy::backend {

SourceCatalog::SourceCatalog(SettingsStore &settings, SourceReader &reader, QString cacheRoot)
    : m_settings(settings)
    , m_reader(reader)
    , m_cacheRoot(std::move(cacheRoot))
{
}

QString SourceCatalog::rootOf(const QString &sourceId) const
{
    const SourceConfig *source = m_settings.source(sourceId);
    return source ? source->url : QString();
}

QString SourceCatalog::cacheFile(const QString &sourceId) const
{
    return m_cacheRoot + QStringLiteral("/sources/") + sourceId + QStringLiteral(".json");
}

namespace {

// A folder source without an index.json: the folders under model/, or nothing
// when there is an index to read. Runs on a worker, as a stalled mount would
// hold up any call on the folder.
struct FolderListing
{
    bool hasIndex = false;
    bool hasModels = false;
    QStringList ids;
};

FolderListing listFolderSource(const QString &indexPath, const QString &modelsPath)
{
    FolderListing listing;
    listing.hasIndex = QFileInfo::exists(indexPath);
    if (listing.hasIndex)
        return listing;
    const QDir models(modelsPath);
    listing.hasModels = models.exists();
    if (listing.hasModels)
        listing.ids = models.entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name);
    return listing;
}

} // namespace

QCoro::Task<QList<Manifest>> SourceCatalog::readIndex(QString root)
{
    QStringList ids;
    const QUrl indexUrl = SourceReader::join(root, QStringLiteral("index.json"));
    FolderListing listing;
    if (indexUrl.isLocalFile()) {
        QFuture<FolderListing> listed
            = QtConcurrent::run(listFolderSource, indexUrl.toLocalFile(),
                                SourceReader::join(root, QStringLiteral("model")).toLocalFile());
        listing = co_await qCoro(listed).waitForFinished();
    }
    if (indexUrl.isLocalFile() && !listing.hasIndex) {
        // A folder on disk can be listed, so a hand-made source needs no index.
        if (!listing.hasModels)
            throw SourceError(QStringLiteral("%1: no index.json and no model folder").arg(root));
        ids = listing.ids;
    } else {
        const QByteArray body = co_await m_reader.fetch(indexUrl);
        const QJsonDocument document = QJsonDocument::fromJson(body);
        const QJsonValue list = document.object().value(QStringLiteral("models"));
        if (!list.isArray())
            throw SourceError(QStringLiteral("%1: index.json has no \"models\" list").arg(root));
        for (const QJsonValue &v : list.toArray())
            ids.append(v.toString());
    }
    QList<Manifest> manifests;
    for (const QString &id : ids) {
        if (!isValidModelId(id))
            continue;
        try {
            const QByteArray body = co_await m_reader.fetch(
                SourceReader::join(root, QStringLiteral("model/%1/%1.json").arg(id)));
            auto manifest = Manifest::parse(body, Manifest::Strictness::Remote, nullptr);
            if (manifest && manifest->id == id)
                manifests.append(*manifest);
        } catch (const SourceError &) {
            // One broken model does not hide the others.
        }
    }
    co_return manifests;
}

QCoro::Task<SourceIndex> SourceCatalog::index(QString sourceId)
{
    const QString root = rootOf(sourceId);
    if (root.isEmpty())
        throw SourceError(QStringLiteral("unknown source: %1").arg(sourceId));
    SourceIndex result;
    result.sourceId = sourceId;
    result.root = root;
    try {
        result.models = co_await readIndex(root);
        storeCache(result);
        co_return result;
    } catch (const SourceError &error) {
        auto cached = loadCache(sourceId);
        if (!cached)
            throw;
        cached->fromCache = true;
        cached->error = error.message();
        co_return *cached;
    }
}

QCoro::Task<Manifest> SourceCatalog::freshManifest(QString sourceId, QString modelId)
{
    const QString root = rootOf(sourceId);
    if (root.isEmpty())
        throw SourceError(QStringLiteral("unknown source: %1").arg(sourceId));
    const QByteArray body = co_await m_reader.fetch(
        SourceReader::join(root, QStringLiteral("model/%1/%1.json").arg(modelId)));
    QString problem;
    auto manifest = Manifest::parse(body, Manifest::Strictness::Remote, &problem);
    if (!manifest)
        throw SourceError(QStringLiteral("%1: %2").arg(modelId, problem));
    if (manifest->id != modelId)
        throw SourceError(
            QStringLiteral("%1: the manifest names another model (%2)").arg(modelId, manifest->id));
    co_return *manifest;
}

std::optional<Manifest> SourceCatalog::cachedManifest(const QString &sourceId,
                                                      const QString &modelId) const
{
    if (auto cached = loadCache(sourceId)) {
        for (const Manifest &m : cached->models) {
            if (m.id == modelId)
                return m;
        }
    }
    return std::nullopt;
}

void SourceCatalog::storeCache(const SourceIndex &index) const
{
    QJsonArray manifests;
    for (const Manifest &m : index.models)
        manifests.append(m.raw);
    QDir().mkpath(m_cacheRoot + QStringLiteral("/sources"));
    JsonFile::writeAtomically(
        cacheFile(index.sourceId),
        QJsonDocument(QJsonObject { { QStringLiteral("root"), index.root },
                                    { QStringLiteral("manifests"), manifests } }));
}

std::optional<SourceIndex> SourceCatalog::loadCache(const QString &sourceId) const
{
    auto document = JsonFile::read(cacheFile(sourceId));
    if (!document || !document->isObject())
        return std::nullopt;
    SourceIndex index;
    index.sourceId = sourceId;
    index.root = document->object().value(QStringLiteral("root")).toString();
    for (const QJsonValue &v : document->object().value(QStringLiteral("manifests")).toArray()) {
        auto manifest = Manifest::parse(QJsonDocument(v.toObject()).toJson(),
                                        Manifest::Strictness::Remote, nullptr);
        if (manifest)
            index.models.append(*manifest);
    }
    return index;
}

} // namespace orvy::backend
