#pragma once

#include "core/backend_home.h"
#include "downloads/download_manager.h"
#include "downloads/file_transfer.h"
#include "http/api_router.h"
#include "http/http_front.h"
#include "http/request_gate.h"
#include "models/model_library.h"
#include "service/endpoint_file.h"
#include "settings/settings_store.h"
#include "sources/source_catalog.h"
#include "sources/source_reader.h"
#include "system/process_launcher.h"
#include "update/update_service.h"

#include <QNetworkAccessManager>
#include <QObject>

#include <memory>

// Everything the backend is made of, built in one place. Feature routes register
// themselves on router(); start() opens the port and announces it.
class BackendService : public QObject
{
    Q_OBJECT
public:
    // defaultSourceRoot: the folder that the built-in source and the update
    // repository point at unless the settings say otherwise.
    BackendService(BackendHome home, QString defaultSourceRoot, QObject *parent = nullptr);
    ~BackendService() override;

    // Listens on 127.0.0.1 (port 0: the system picks) and writes the endpoint file.
    bool start(quint16 port, QString *error);
    void stop();

    quint16 port() const { return port_; }
    ApiRouter &router() { return router_; }
    const BackendHome &home() const { return home_; }
    SettingsStore &settings() { return settings_; }
    ModelLibrary &library() { return library_; }
    SourceCatalog &catalog() { return catalog_; }
    DownloadManager &downloads() { return downloads_; }
    UpdateService &updates() { return updates_; }
    ProcessLauncher &launcher() { return launcher_; }
    QByteArray sessionToken() const { return token_; }

private:
    static QByteArray freshToken();

    BackendHome home_;
    QByteArray token_;
    QNetworkAccessManager network_;
    SettingsStore settings_;
    ModelLibrary library_;
    SourceReader reader_;
    SourceCatalog catalog_;
    FileTransfer transfer_;
    DownloadManager downloads_;
    UpdateService updates_;
    ProcessLauncher launcher_;
    ApiRouter router_;
    RequestGate gate_;
    std::unique_ptr<orvy::backend::HttpFront> front_;
    std::unique_ptr<EndpointFile> endpoint_;
    quint16 port_ = 0;
};
