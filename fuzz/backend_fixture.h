#pragma once

#include "settings/settings_store.h"
#include "sources/source_catalog.h"
#include "sources/source_reader.h"

#include <QNetworkAccessManager>

#include <memory>

namespace orvy::fuzz {

// The backend's readers over a scratch home: the built-in source and the
// update repository both point at <scratch>/source (a file:// folder the
// target writes its input into), and cached indexes live in <scratch>/cache.
struct BackendReaders
{
    BackendReaders();

    QString home;
    QString sourceFolder;
    QString cacheRoot;
    QNetworkAccessManager network;
    std::unique_ptr<backend::SettingsStore> settings;
    std::unique_ptr<backend::SourceReader> reader;
    std::unique_ptr<backend::SourceCatalog> catalog;

    // The id of the built-in source, the one the settings always hold.
    static QString sourceId();
};

} // namespace orvy::fuzz
