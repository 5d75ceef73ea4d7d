// The launcher's reading of .ORVY/ui-backend.json, the file through which it
// finds the backend. Anyone who can write the home can write that file, so
// whatever it holds, the launcher only ever talks to the loopback address and
// never sends an empty token.
#include "fuzz_support.h"

#include "core/api/endpoint.h"

#include <QUrl>

using namespace orvy;

namespace {

QString home;

} // namespace

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    fuzz::startApplication(argc, argv);
    home = fuzz::scratchFolder();
    // The file is looked for under ORVY_UI_HOME first (the scratch folder
    // here), and the search leaves a line in a log in the temporary folder,
    // which is kept inside the scratch folder too (the log keeps its own size down).
    qputenv("ORVY_UI_HOME", home.toLocal8Bit());
    qputenv("TMPDIR", home.toLocal8Bit());
    qunsetenv("ORVY_UI_BASE_URL");
    qunsetenv("ORVY_UI_PORT");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    fuzz::writeFile(home + QStringLiteral("/.ORVY/ui-backend.json"), fuzz::bytesOf(data, size));
    const auto endpoint = OrvyEndpointDiscovery::readEndpointFile(true);
    if (endpoint) {
        // An address that does not parse reaches nobody; one that does must
        // lead to the loopback address.
        const QUrl url(endpoint->url);
        ORVY_FUZZ_CHECK(endpoint->url.startsWith(QStringLiteral("http://127.0.0.1:")),
                        endpoint->url);
        ORVY_FUZZ_CHECK(!url.isValid() || url.host() == QStringLiteral("127.0.0.1"), endpoint->url);
        ORVY_FUZZ_CHECK(!endpoint->token || !endpoint->token->isEmpty(), endpoint->url);
    }
    return 0;
}
