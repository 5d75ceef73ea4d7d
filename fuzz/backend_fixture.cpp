/*
 * Lays the readers' paths under one scratch folder and builds the readers in order: the catalog
 * comes last because it is handed the settings and the reader, which must exist by then.
 */
#include "backend_fixture.h"

#include "fuzz_support.h"

namespace orvy::fuzz {

BackendReaders::BackendReaders()
    : home(scratchFolder())
    , sourceFolder(home + QStringLiteral("/source"))
    , cacheRoot(home + QStringLiteral("/cache"))
{
    settings = std::make_unique<backend::SettingsStore>(home + QStringLiteral("/settings.json"),
                                                        sourceFolder);
    reader = std::make_unique<backend::SourceReader>(network);
    catalog = std::make_unique<backend::SourceCatalog>(*settings, *reader, cacheRoot);
}

QString BackendReaders::sourceId()
{
    return QStringLiteral("samples");
}

} // namespace orvy::fuzz
