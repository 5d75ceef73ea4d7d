#pragma once

#include <QString>
#include <QStringList>

#include <optional>

namespace orvy {

// What the backend announces about itself in .ORVY/ui-backend.json.
struct OrvyEndpoint
{
    QString url; // always "http://127.0.0.1:" followed by something
    std::optional<QString> token; // never empty when set

    bool operator==(const OrvyEndpoint &other) const = default;
};

// Finding the backend: the environment, the endpoint file the backend writes,
// or the fixed default. The endpoint cache is process-wide, like the client.
// Everything here is synchronous and small; it runs at start-up, at the first
// use of the session token and before the automatic retries.
class OrvyEndpointDiscovery
{
public:
    static constexpr int kMaxAgeHours = 24;
    static constexpr int kDefaultPort = 17890;

    static QString defaultUrl(); // "http://127.0.0.1:17890"
    static QString loopbackUrl(qint64 port);

    // The base URL at start-up: ORVY_UI_BASE_URL, ORVY_UI_PORT, the endpoint
    // file (cache used when filled), the default.
    static QString defaultBaseUrl();
    // The first two of those rules only; empty when neither applies.
    static std::optional<QString> environmentBaseUrl();

    // Where the endpoint file is looked for, in order and without duplicates:
    // ORVY_UI_HOME, the working directory, the executable's directory and up
    // to three of its ancestors, and the home a backend beside the program
    // would choose (common/home_rule.h).
    static QStringList candidateRoots();

    // The first usable endpoint file under the candidate roots. Without
    // refresh a filled cache answers without touching the disk. Each root
    // examined leaves one line in the debug log (core/api/debug_log.h). A
    // failed scan empties the cache, so the next call scans (and logs) again.
    static std::optional<OrvyEndpoint> readEndpointFile(bool refresh = false);

    static std::optional<OrvyEndpoint> cachedEndpoint();
    static void clearCache();

private:
    static std::optional<OrvyEndpoint> readRoot(const QString &root);
    static void appendDebugLine(const QString &file, bool exists);
};

} // namespace orvy
