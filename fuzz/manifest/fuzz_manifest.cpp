// A model's manifest, as a source serves it and as a folder dropped in by hand
// holds it: whatever the bytes, parsing ends, and what it accepts is safe to
// use (a valid id, paths that stay inside the model, sizes that add up).
#include "fuzz_support.h"

#include "models/manifest.h"

using orvy::backend::isSafeRelativePath;
using orvy::backend::isValidModelId;
using orvy::backend::Manifest;

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    orvy::fuzz::startApplication(argc, argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray json = orvy::fuzz::bytesOf(data, size);
    for (const auto strictness :
         { Manifest::Strictness::Remote, Manifest::Strictness::Installed }) {
        QString error;
        const auto manifest = Manifest::parse(json, strictness, &error);
        if (!manifest) {
            ORVY_FUZZ_CHECK(!error.isEmpty(), QString::fromUtf8(json));
            continue;
        }
        ORVY_FUZZ_CHECK(isValidModelId(manifest->id), manifest->id);
        ORVY_FUZZ_CHECK(isSafeRelativePath(manifest->entry), manifest->entry);
        ORVY_FUZZ_CHECK(manifest->preview.isEmpty() || isSafeRelativePath(manifest->preview),
                        manifest->preview);
        for (const auto &file : manifest->files) {
            ORVY_FUZZ_CHECK(isSafeRelativePath(file.path), file.path);
            ORVY_FUZZ_CHECK(file.size >= 0 || strictness == Manifest::Strictness::Installed,
                            file.path);
        }
        // The download page shows the sum; it is used wherever a manifest is.
        ORVY_FUZZ_CHECK(manifest->totalSize() >= 0 || strictness == Manifest::Strictness::Installed,
                        QString::fromUtf8(json));
        manifest->displayName(QStringLiteral("en"));
        manifest->displayTags(QStringLiteral("zh-CN"));
    }
    return 0;
}
