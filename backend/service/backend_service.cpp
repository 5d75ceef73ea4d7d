#include "service/backend_service.h"

#include "routes/routes.h"

#include <sodium.h>

BackendService::BackendService(BackendHome home, QString defaultSourceRoot, QObject *parent)
    : QObject(parent)
    , home_(std::move(home))
    , token_(freshToken())
    , settings_(home_.settingsFile(), defaultSourceRoot)
    , library_(home_.modelRoot(), home_.modelDataRoot())
    , reader_(network_)
    , catalog_(settings_, reader_, home_.cacheRoot())
    , transfer_(network_)
    , downloads_(home_, catalog_, library_, transfer_)
    , updates_(home_, settings_, catalog_, reader_, library_, downloads_, QStringLiteral(ORVY_VERSION))
    , gate_(token_)
{
    registerSystemRoutes(router_, *this);
    registerModelRoutes(router_, *this);
    registerSourceRoutes(router_, *this);
    registerDownloadRoutes(router_, *this);
    registerUpdateRoutes(router_, *this);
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
    if (!home_.ensure()) {
        *error = QStringLiteral("cannot create %1").arg(home_.dataRoot());
        return false;
    }
    using orvy::backend::HttpFront;
    front_ = std::make_unique<HttpFront>(router_, gate_, [this] { return settings_.replyLanguage(); });
    port_ = front_->listenOnLoopback(port, HttpFront::Options::fromEnvironment());
    if (port_ == 0) {
        *error = QStringLiteral("cannot listen on 127.0.0.1:%1").arg(port);
        front_.reset();
        return false;
    }
    endpoint_ = std::make_unique<EndpointFile>(home_.endpointFile(), port_, token_);
    if (!endpoint_->write()) {
        *error = QStringLiteral("cannot write %1").arg(home_.endpointFile());
        return false;
    }
    return true;
}

void BackendService::stop()
{
    endpoint_.reset();
    front_.reset();
}
