// launcher/latest.json of the update repository, read by the update check the
// way the launcher's "check for updates" reads it: whatever the repository
// serves, the check ends with a reply, and a version it reports came from a
// release it accepted.
#include "backend_fixture.h"
#include "fuzz_support.h"

#include "base/backend_home.h"
#include "downloads/download_manager.h"
#include "downloads/file_transfer.h"
#include "models/model_library.h"
#include "update/update_service.h"

#include <QJsonObject>

#include "support/task_runner.h"

using namespace orvy;

namespace {

struct UpdateCheck
{
    fuzz::BackendReaders readers;
    backend::BackendHome home { readers.home };
    backend::ModelLibrary library { home.modelRoot(), home.modelDataRoot() };
    backend::FileTransfer transfer { readers.network };
    backend::DownloadManager downloads { home, *readers.catalog, library, transfer };
    backend::UpdateService updates {
        home,    *readers.settings, *readers.catalog,       *readers.reader,
        library, downloads,         QStringLiteral("1.0.0")
    };
};

UpdateCheck *check = nullptr;

} // namespace

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    fuzz::startApplication(argc, argv);
    check = new UpdateCheck;
    check->home.ensure();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray latest = fuzz::bytesOf(data, size);
    fuzz::writeFile(check->readers.sourceFolder + QStringLiteral("/launcher/latest.json"), latest);
    const auto checked = OrvyTest::runTask(check->updates.checkForUpdates(QStringLiteral("en")));
    ORVY_FUZZ_CHECK(checked.succeeded(), checked.failureText());
    const QJsonObject &reply = *checked.value;
    ORVY_FUZZ_CHECK(reply.contains(QStringLiteral("outcome")), QString::fromUtf8(latest));
    if (reply.contains(QStringLiteral("launcherLatest")))
        ORVY_FUZZ_CHECK(!reply.value(QStringLiteral("launcherLatest")).toString().isEmpty(),
                        QString::fromUtf8(latest));
    return 0;
}
