#pragma once

#include "models/manifest.h"
#include "settings/settings_store.h"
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

// Reads a source's index.json and the manifests it names, and keeps a copy of the
// result in .ORVY/cache/sources, so the download page still lists the models when
// the source is offline.
class SourceCatalog
{
public:
    SourceCatalog(SettingsStore &settings, SourceReader &reader, QString cacheRoot);

    // Throws SourceError when the source is unknown, or unreachable with no copy kept.
    QCoro::Task<SourceIndex> index(QString sourceId);
    // Always reads the source itself: downloads must see the current manifest.
    QCoro::Task<Manifest> freshManifest(QString sourceId, QString modelId);
    QString rootOf(const QString &sourceId) const;
    // What the last index read says about a model, without touching the source.
    std::optional<Manifest> cachedManifest(const QString &sourceId, const QString &modelId) const;

private:
    QCoro::Task<QList<Manifest>> readIndex(QString root);
    QString cacheFile(const QString &sourceId) const;
    void storeCache(const SourceIndex &index) const;
    std::optional<SourceIndex> loadCache(const QString &sourceId) const;

    SettingsStore &m_settings;
    SourceReader &m_reader;
    QString m_cacheRoot;
};

} // namespace orvy::backend
