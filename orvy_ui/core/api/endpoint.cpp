#include "core/api/endpoint.h"

#include "common/home_rule.h"
#include "core/api/debug_log.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QUrl>

#include <cmath>

namespace orvy {

namespace {

const QString kEndpointFile = QStringLiteral("/.ORVY/ui-backend.json");
const QString kLoopbackPrefix = QStringLiteral("http://127.0.0.1:");

// A url whose text starts with the loopback address may still lead elsewhere
// ("http://127.0.0.1:4012@example.org" names 127.0.0.1:4012 as a user of
// another host), and the session token goes wherever it leads: it counts only
// when it parses to the loopback address and a port, with nothing else.
bool namesTheLoopbackAddress(const QString &text)
{
    if (!text.startsWith(kLoopbackPrefix))
        return false;
    const QUrl url(text, QUrl::StrictMode);
    return url.isValid() && url.scheme() == QStringLiteral("http")
        && url.host() == QStringLiteral("127.0.0.1") && url.userInfo().isEmpty() && url.port() >= 1
        && (url.path().isEmpty() || url.path() == QStringLiteral("/")) && !url.hasQuery()
        && !url.hasFragment();
}

std::optional<OrvyEndpoint> &endpointCache()
{
    static std::optional<OrvyEndpoint> cache;
    return cache;
}

// Empty paths are dropped, one trailing slash goes (so "/" becomes "", whose
// file is "/.ORVY/ui-backend.json"), and a path already listed is not repeated.
void addRoot(QStringList &roots, QString path)
{
    if (path.isEmpty())
        return;
    if (path.endsWith(QLatin1Char('/')))
        path.chop(1);
    if (!roots.contains(path))
        roots.append(path);
}

void addExecutableAncestors(QStringList &roots)
{
    if (!QCoreApplication::instance())
        return;
    const QString program = QFileInfo(QCoreApplication::applicationFilePath()).canonicalFilePath();
    if (program.isEmpty())
        return;
    QString directory = QFileInfo(program).absolutePath();
    for (int added = 0; added < 4 && !directory.isEmpty(); ++added) {
        addRoot(roots, directory);
        const QString parent = QFileInfo(directory).absolutePath();
        if (parent == directory)
            break; // the file system root has been added; there is nothing above it
        directory = parent;
    }
}

std::optional<qint64> parseWholeNumber(const QString &text)
{
    bool ok = false;
    const qint64 number = text.toLongLong(&ok);
    if (!ok)
        return std::nullopt;
    return number;
}

} // namespace

QString OrvyEndpointDiscovery::defaultUrl()
{
    return loopbackUrl(kDefaultPort);
}

QString OrvyEndpointDiscovery::loopbackUrl(qint64 port)
{
    return kLoopbackPrefix + QString::number(port);
}

std::optional<QString> OrvyEndpointDiscovery::environmentBaseUrl()
{
    const QString baseUrl = qEnvironmentVariable("ORVY_UI_BASE_URL");
    if (!baseUrl.isEmpty())
        return baseUrl; // verbatim: whoever sets it means exactly this address
    // A port given by hand is taken as it is; only the file's port is range-checked.
    if (const auto port = parseWholeNumber(qEnvironmentVariable("ORVY_UI_PORT")))
        return loopbackUrl(*port);
    return std::nullopt;
}

QString OrvyEndpointDiscovery::defaultBaseUrl()
{
    if (const auto fromEnvironment = environmentBaseUrl())
        return *fromEnvironment;
    if (const auto endpoint = readEndpointFile())
        return endpoint->url;
    return defaultUrl();
}

QStringList OrvyEndpointDiscovery::candidateRoots()
{
    QStringList roots;
    addRoot(roots, qEnvironmentVariable("ORVY_UI_HOME"));
    addRoot(roots, QDir::currentPath());
    addExecutableAncestors(roots);
    // Last, where a backend beside this program keeps its home: for an
    // installed copy that is the user's data folder, which no walk above reaches.
    if (QCoreApplication::instance())
        addRoot(roots, HomeRule::rootFor(InstallLayout::ofRunningProgram()));
    return roots;
}

std::optional<OrvyEndpoint> OrvyEndpointDiscovery::readEndpointFile(bool refresh)
{
    auto &cache = endpointCache();
    if (!refresh && cache)
        return cache;
    for (const QString &root : candidateRoots()) {
        if (auto endpoint = readRoot(root)) {
            cache = endpoint;
            return endpoint;
        }
    }
    cache.reset();
    return std::nullopt;
}

std::optional<OrvyEndpoint> OrvyEndpointDiscovery::readRoot(const QString &root)
{
    const QString path = root + kEndpointFile;
    const QFileInfo info(path);
    const bool exists = info.exists();
    appendDebugLine(path, exists);
    if (!exists)
        return std::nullopt;

    // The backend refreshes the file while it runs; an old one was left by a
    // backend that is gone. A time in the future counts as fresh.
    const qint64 ageMs = info.lastModified().msecsTo(QDateTime::currentDateTime());
    if (ageMs / (3600 * 1000) >= kMaxAgeHours)
        return std::nullopt;

    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(file.readAll(), &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return std::nullopt;
    const QJsonObject json = document.object();

    OrvyEndpoint endpoint;
    const QJsonValue url = json.value(QStringLiteral("url"));
    const QJsonValue port = json.value(QStringLiteral("port"));
    if (url.isString() && namesTheLoopbackAddress(url.toString())) {
        endpoint.url = url.toString();
    } else if (port.isDouble()) {
        const double whole = std::trunc(port.toDouble());
        if (whole < 1 || whole > 65535)
            return std::nullopt;
        endpoint.url = loopbackUrl(qint64(whole));
    } else {
        return std::nullopt; // no port, or a port of another type than a number
    }

    const QJsonValue token = json.value(QStringLiteral("token"));
    if (token.isString() && !token.toString().isEmpty())
        endpoint.token = token.toString();
    return endpoint;
}

std::optional<OrvyEndpoint> OrvyEndpointDiscovery::cachedEndpoint()
{
    return endpointCache();
}

void OrvyEndpointDiscovery::clearCache()
{
    endpointCache().reset();
}

void OrvyEndpointDiscovery::appendDebugLine(const QString &file, bool exists)
{
    // The log only helps someone find out where we looked; failing to write
    // it must never stop the search.
    const QString line = QStringLiteral("[api] 检查: %1 (exists=%2)")
                             .arg(file, exists ? QStringLiteral("true") : QStringLiteral("false"));
    OrvyDebugLog(QDir::tempPath()).append(line.toUtf8());
}

} // namespace orvy
