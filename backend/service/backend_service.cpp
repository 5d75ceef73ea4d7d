#include "service/backend_service.h"

#include "base/json_file.h"
#include "routes/routes.h"
#include "sources/settings_proxy_factory.h"
#include "system/system_info.h"

#include <sodium.h>

namespace orvy::backend {

BackendService::BackendService(BackendHome home, QString defaultSourceRoot, QObject *parent)
    : QObject(parent)
    , m_home(std::move(home))
    , m_token(freshToken())
    , m_settings(m_home.settingsFile(), defaultSourceRoot)
    , m_library(m_home.modelRoot(), m_home.modelDataRoot())
    , m_reader(m_network)
    , m_catalog(m_settings, m_reader, m_home.cacheRoot())
    , m_transfer(m_network,
                 [this] { return qint64(m_settings.current().downloadLimitKBps) * 1024; })
    , m_downloads(m_home, m_catalog, m_library, m_transfer)
    , m_updates(m_home, m_settings, m_catalog, m_reader, m_library, m_downloads,
                QStringLiteral(ORVY_VERSION))
    , m_startupCheck(m_home, m_settings, m_catalog, m_library, m_downloads, m_updates)
    , m_share(m_settings, m_home.modelRoot(), QStringLiteral(ORVY_VERSION))
    , m_exports(m_home.modelRoot())
    , m_gate(m_token)
{
    // Every read of a source, index and files alike, goes through this choice.
    m_network.setProxyFactory(new SettingsProxyFactory(m_settings));
    registerSystemRoutes(m_router, *this);
    registerModelRoutes(m_router, *this);
    registerSourceRoutes(m_router, *this);
    registerDownloadRoutes(m_router, *this);
    registerUpdateRoutes(m_router, *this);
    registerShareRoutes(m_router, *this);
}

BackendService::~BackendService()
{
    stop();
}

QByteArray BackendService::freshToken()
{
    if (sodium_init() < 0)
        qFatal("libsodium could not be initialised");
    unsigned char bytes[32];
    randombytes_buf(bytes, sizeof bytes);
    return QByteArray(reinterpret_cast<const char *>(bytes), sizeof bytes).toHex();
}

bool BackendService::start(quint16 port, QString *error)
{
    if (!m_home.ensure()) {
        *error = QStringLiteral("cannot create %1").arg(m_home.dataRoot());
        return false;
    }
    removeInterruptedWrites();
    using orvy::backend::HttpFront;
    m_front = std::make_unique<HttpFront>(m_router, m_gate,
                                          [this] { return m_settings.replyLanguage(); });
    m_port = m_front->listenOnLoopback(port, HttpFront::Options::fromEnvironment());
    if (m_port == 0) {
        *error = QStringLiteral("cannot listen on 127.0.0.1:%1").arg(port);
        m_front.reset();
        return false;
    }
    m_endpoint = std::make_unique<EndpointFile>(m_home.endpointFile(), m_port, m_token);
    QString reason;
    if (!m_endpoint->write(&reason)) {
        *error = QStringLiteral("cannot write %1: %2").arg(m_home.endpointFile(), reason);
        // Nobody could find us without the file: stop listening, leave no trace.
        m_endpoint.reset();
        m_front.reset();
        m_port = 0;
        return false;
    }
    m_share.start();
    m_startupCheck.begin();
    // No model window program waits until a model has been launched: an idle
    // launcher on a student PC should not hold a browser engine's memory.
    return true;
}

int BackendService::modelMemoryBudgetMb()
{
    const Settings &s = m_settings.current();
    return SystemInfo::memoryBudgetMb(s.memoryAuto, s.memoryMb, SystemInfo::totalMemoryMb());
}

void BackendService::removeInterruptedWrites() const
{
    // The files this backend replaces atomically, and nothing else. The home
    // lock is held and nothing has been written yet, so none is in progress.
    JsonFile::removeInterruptedWrites(
        m_home.dataRoot(), { QStringLiteral("settings.json"), QStringLiteral("ui-backend.json") });
    JsonFile::removeInterruptedWrites(m_home.cacheRoot() + QStringLiteral("/sources"),
                                      { QStringLiteral("*.json") });
}

void BackendService::stop()
{
    if (m_stopped)
        return;
    m_stopped = true;
    // Nobody can reach us from here on, and no reply is sent any more.
    m_endpoint.reset();
    m_front.reset();
    m_share.stop();
    m_exports.stop();
    m_startupCheck.stop();
    m_downloads.stop();
    // Whoever waits for the library to change hears that the service has ended.
    Q_EMIT m_library.changes().changed();
}

} // namespace orvy::backend
