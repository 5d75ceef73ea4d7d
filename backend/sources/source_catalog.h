#pragma once

#include "models/manifest.h"
#include "settings/settings_store.h"
#include "sources/document_cache.h"
#include "sources/source_reader.h"

namespace orvy::backend {

// What one source offers, read fresh or from the last copy we kept.
struct SourceIndex
{
    QString sourceId;
    QString root;
    QList<Manifest> models;
    bool fromCache = false;
    QString error; // why the source itself could not be read (when fromCache)
};

// Reads a source's index.json and the manifests it names (checked against the
// publisher's signature when the source has a key, see IndexReader), and keeps
// a copy of the result in .ORVY/cache/sources, so the download page still lists
// the models when the source is offline. The copy holds the documents as read,
// with their validators: the next read asks the server only whether they
// changed.
class SourceCatalog
{
public:
    SourceCatalog(SettingsStore &settings, SourceReader &reader, QString cacheRoot);

    // Throws SourceError when the source is unknown, or unreachable with no copy kept.
    QCoro::Task<SourceIndex> index(QString sourceId);
    // Always asks the source itself: downloads must see the current manifest.
    QCoro::Task<Manifest> freshManifest(QString sourceId, QString modelId);
    QString rootOf(const QString &sourceId) const;
    // What the last index read says about a model, without touching the source.
    std::optional<Manifest> cachedManifest(const QString &sourceId, const QString &modelId) const;

private:
    QCoro::Task<QList<Manifest>> readIndex(SourceConfig source, DocumentCache *documents);
    QString cacheFile(const QString &sourceId) const;
    void storeCache(const SourceIndex &index, const DocumentCache &documents) const;
    std::optional<SourceIndex> loadCache(const QString &sourceId) const;
    // The documents kept from the last read of the source at `root`.
    DocumentCache::Entries keptDocuments(const QString &sourceId, const QString &root) const;

    SettingsStore &m_settings;
    SourceReader &m_reader;
    QString m_cacheRoot;
};

} // namespace orvy::backend
