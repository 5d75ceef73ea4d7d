// The copy of a source's index kept in .ORVY/cache/sources/<id>.json, which
// the download page falls back on while the source is offline. The copy is
// our own file, but it lies in the user's home and may be damaged or edited:
// reading it must not crash, and what it yields must be valid models.
#include "backend_fixture.h"
#include "fuzz_support.h"

#include "support/task_runner.h"

using namespace orvy;

namespace {

fuzz::BackendReaders *readers = nullptr;

} // namespace

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    fuzz::startApplication(argc, argv);
    // The source folder is never made, so every read falls back on the copy.
    readers = new fuzz::BackendReaders;
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    fuzz::writeFile(readers->cacheRoot + QStringLiteral("/sources/")
                        + fuzz::BackendReaders::sourceId() + QStringLiteral(".json"),
                    fuzz::bytesOf(data, size));
    if (const auto manifest
        = readers->catalog->cachedManifest(fuzz::BackendReaders::sourceId(), QStringLiteral("m1")))
        ORVY_FUZZ_CHECK(manifest->id == QStringLiteral("m1"), manifest->id);
    const auto read = OrvyTest::runTask(readers->catalog->index(fuzz::BackendReaders::sourceId()));
    ORVY_FUZZ_CHECK(read.finished, QStringLiteral("reading the index did not end"));
    // Without a usable copy the source is reported unreachable (SourceError).
    ORVY_FUZZ_CHECK(read.succeeded() || read.failure<backend::SourceError>(), read.failureText());
    if (read.succeeded()) {
        ORVY_FUZZ_CHECK(read.value->fromCache, read.value->root);
        for (const backend::Manifest &model : read.value->models) {
            ORVY_FUZZ_CHECK(backend::isValidModelId(model.id), model.id);
            ORVY_FUZZ_CHECK(model.totalSize() >= 0, model.id);
        }
    }
    return 0;
}
