// A source's index.json and the manifests it names, read the way the download
// page reads them. The input is the index, then a NUL byte, then the manifest
// served for each of the models m1, m2 and m3 (any other id the index names
// has no file). Whatever the source serves, reading ends with a list of valid
// models or a SourceError, never a crash.
#include "backend_fixture.h"
#include "fuzz_support.h"

#include <QFile>

#include "support/task_runner.h"

using namespace orvy;

namespace {

fuzz::BackendReaders *readers = nullptr;

} // namespace

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    fuzz::startApplication(argc, argv);
    readers = new fuzz::BackendReaders;
    const QString models = readers->sourceFolder + QStringLiteral("/model/");
    fuzz::writeFile(readers->sourceFolder + QStringLiteral("/served-manifest.json"), {});
    for (const QString &id : { QStringLiteral("m1"), QStringLiteral("m2"), QStringLiteral("m3") }) {
        fuzz::writeFile(models + id + QStringLiteral("/placeholder"), {});
        QFile::link(readers->sourceFolder + QStringLiteral("/served-manifest.json"),
                    models + id + u'/' + id + QStringLiteral(".json"));
    }
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray input = fuzz::bytesOf(data, size);
    const qsizetype split = input.indexOf('\0');
    fuzz::writeFile(readers->sourceFolder + QStringLiteral("/index.json"),
                    split < 0 ? input : input.left(split));
    fuzz::writeFile(readers->sourceFolder + QStringLiteral("/served-manifest.json"),
                    split < 0 ? QByteArray() : input.mid(split + 1));
    const auto read = OrvyTest::runTask(readers->catalog->index(fuzz::BackendReaders::sourceId()));
    ORVY_FUZZ_CHECK(read.finished, QStringLiteral("reading the index did not end"));
    // An unreadable index is an answer too, as long as it is the reader's own error.
    ORVY_FUZZ_CHECK(read.succeeded() || read.failure<backend::SourceError>(), read.failureText());
    if (read.succeeded()) {
        const backend::SourceIndex &index = *read.value;
        for (const backend::Manifest &model : index.models) {
            ORVY_FUZZ_CHECK(backend::isValidModelId(model.id), model.id);
            ORVY_FUZZ_CHECK(model.totalSize() >= 0, model.id);
        }
        ORVY_FUZZ_CHECK(!index.fromCache || !index.error.isEmpty(), index.root);
    }
    return 0;
}
