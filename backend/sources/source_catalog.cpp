/*
 * Reads a source's index and manifests into a SourceIndex and keeps one JSON file per source as a
 * fallback. index() loads the documents kept from the last read, lets readIndex() go through them
 * with an IndexReader, and then stores the new result; when the read fails it returns the stored
 * one instead. freshManifest() uses the same kept documents to ask the source about a single
 * model, but has no such fallback and stores nothing. cachedManifest() looks only at the stored
 * file.
 */
#include "sources/source_catalog.h"

#include "base/json_file.h"
#include "sources/index_reader.h"

#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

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
    // An unknown id gives an empty string, not an error.
    return source ? source->url : QString();
}

QString SourceCatalog::cacheFile(const QString &sourceId) const
{
    return m_cacheRoot + QStringLiteral("/sources/") + sourceId + QStringLiteral(".json");
}

QCoro::Task<QList<Manifest>> SourceCatalog::readIndex(SourceConfig source, DocumentCache *documents)
{
    IndexReader reader(m_reader, *documents, source.url, source.publicKey);
    QCoro::Task<QStringList> listing = reader.modelIds();
    const QStringList ids = co_await listing;
    QList<Manifest> manifests;
    for (const QString &id : ids) {
        // Ids come from the source and become part of a path in manifest(), so invalid ones are
        // dropped before anything is read for them.
        if (!isValidModelId(id))
            continue;
        QByteArray body;
        try {
            QCoro::Task<QByteArray> reading = reader.manifest(id);
            body = co_await reading;
        } catch (const SourceVerificationError &) {
            // Passed on unchanged, so a failed check ends the whole read and is neither skipped
            // nor reworded by the handler below.
            throw;
        } catch (const SourceError &error) {
            // One broken model does not hide the others; in a signed source
            // every manifest is part of what was signed.
            if (reader.isSigned())
                throw SourceError(
                    QStringLiteral("manifest of %1 cannot be read: %2").arg(id, error.message()));
            continue;
        }
        auto manifest = Manifest::parse(body, Manifest::Strictness::Remote, nullptr);
        // The id inside the manifest has to be the one it was listed under: a manifest found under
        // "a" that calls itself "b" is left out, as is one that does not parse.
        if (manifest && manifest->id == id)
            manifests.append(*manifest);
    }
    co_return manifests;
}

QCoro::Task<SourceIndex> SourceCatalog::index(QString sourceId)
{
    const SourceConfig *config = m_settings.source(sourceId);
    if (!config)
        throw SourceError(QStringLiteral("unknown source: %1").arg(sourceId));
    // Copied before the first co_await, because the pointer leads into the settings, which may
    // change while this coroutine is suspended.
    const SourceConfig source = *config;
    SourceIndex result;
    result.sourceId = sourceId;
    result.root = source.url;
    DocumentCache documents(keptDocuments(sourceId, source.url));
    try {
        QCoro::Task<QList<Manifest>> reading = readIndex(source, &documents);
        result.models = co_await reading;
        // Reached only after the whole read succeeded, so a failed read leaves the earlier copy in
        // place for the handler below.
        storeCache(result, documents);
        co_return result;
    } catch (const SourceError &error) {
        // The stored result stands in for the failed read, with fromCache set and the reason in
        // error. Without a stored file the original error goes on to the caller.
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
    const SourceConfig *config = m_settings.source(sourceId);
    if (!config)
        throw SourceError(QStringLiteral("unknown source: %1").arg(sourceId));
    const SourceConfig source = *config;
    // The kept documents only save a transfer: the source is still asked, and a kept manifest is
    // used only when it answers 304.
    DocumentCache documents(keptDocuments(sourceId, source.url));
    IndexReader reader(m_reader, documents, source.url, source.publicKey);
    if (reader.isSigned()) {
        // The manifest counts only as the signed index names it.
        QCoro::Task<QStringList> listing = reader.modelIds();
        co_await listing;
    }
    QCoro::Task<QByteArray> reading = reader.manifest(modelId);
    const QByteArray body = co_await reading;
    QString problem;
    auto manifest = Manifest::parse(body, Manifest::Strictness::Remote, &problem);
    if (!manifest)
        throw SourceError(QStringLiteral("%1: %2").arg(modelId, problem));
    // Here a wrong id is an error and not a skip as in readIndex(), since the caller asked for
    // this one model.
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

void SourceCatalog::storeCache(const SourceIndex &index, const DocumentCache &documents) const
{
    QJsonArray manifests;
    // The raw JSON is stored, and loadCache() runs it through Manifest::parse() again.
    for (const Manifest &m : index.models)
        manifests.append(m.raw);
    QDir().mkpath(m_cacheRoot + QStringLiteral("/sources"));
    JsonFile::writeAtomically(
        cacheFile(index.sourceId),
        QJsonDocument(QJsonObject { { QStringLiteral("root"), index.root },
                                    { QStringLiteral("manifests"), manifests },
                                    { QStringLiteral("documents"), documents.toJson() } }));
}

DocumentCache::Entries SourceCatalog::keptDocuments(const QString &sourceId,
                                                    const QString &root) const
{
    const auto document = JsonFile::read(cacheFile(sourceId));
    // Without a readable file there are no validators to send, so the next read fetches every
    // document in full.
    if (!document || !document->isObject())
        return {};
    const QJsonObject cached = document->object();
    // Copies from another address say nothing about this one.
    if (cached.value(QStringLiteral("root")).toString() != root)
        return {};
    return DocumentCache::fromJson(cached.value(QStringLiteral("documents")).toObject());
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
        // A stored manifest that does not parse is left out; the others are still returned.
        if (manifest)
            index.models.append(*manifest);
    }
    return index;
}

} // namespace orvy::backend
