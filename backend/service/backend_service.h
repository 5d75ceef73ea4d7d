#pragma once

#include "base/backend_home.h"
#include "downloads/download_manager.h"
#include "downloads/file_transfer.h"
#include "http/api_router.h"
#include "http/http_front.h"
#include "http/request_gate.h"
#include "models/model_library.h"
#include "service/endpoint_file.h"
#include "settings/settings_store.h"
#include "share/share_service.h"
#include "share/tree_export.h"
#include "sources/source_catalog.h"
#include "sources/source_reader.h"
#include "system/process_launcher.h"
#include "system/warm_model_host.h"
#include "update/startup_check.h"
#include "update/update_service.h"

#include <QNetworkAccessManager>
#include <QObject>

#include <memory>

namespace orvy::backend {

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
    // Ends the service while every part is still whole: stops listening,
    // removes the endpoint file, cancels the jobs and settles everything that
    // waits (the first models, the start-up check, downloads). A route that was
    // waiting may still resume later, even after the service is gone; it looks
    // at stopped() (through a QPointer) before it touches anything. Called on
    // every way out and by the destructor; more calls do nothing.
    void stop();
    bool stopped() const { return m_stopped; }

    quint16 port() const { return m_port; }
    ApiRouter &router() { return m_router; }
    const BackendHome &home() const { return m_home; }
    SettingsStore &settings() { return m_settings; }
    ModelLibrary &library() { return m_library; }
    SourceCatalog &catalog() { return m_catalog; }
    DownloadManager &downloads() { return m_downloads; }
    UpdateService &updates() { return m_updates; }
    StartupCheck &startupCheck() { return m_startupCheck; }
    ProcessLauncher &launcher() { return m_launcher; }
    WarmModelHost &warmModelHost() { return m_warmModelHost; }
    // The memory budget a model window gets with the settings in force.
    int modelMemoryBudgetMb();
    ShareService &share() { return m_share; }
    TreeExport &exports() { return m_exports; }
    QByteArray sessionToken() const { return m_token; }

private:
    static QByteArray freshToken();
    void removeInterruptedWrites() const;

    BackendHome m_home;
    QByteArray m_token;
    QNetworkAccessManager m_network;
    SettingsStore m_settings;
    ModelLibrary m_library;
    SourceReader m_reader;
    SourceCatalog m_catalog;
    FileTransfer m_transfer;
    DownloadManager m_downloads;
    UpdateService m_updates;
    StartupCheck m_startupCheck;
    ProcessLauncher m_launcher;
    WarmModelHost m_warmModelHost { m_launcher };
    ShareService m_share;
    TreeExport m_exports;
    ApiRouter m_router;
    RequestGate m_gate;
    std::unique_ptr<orvy::backend::HttpFront> m_front;
    std::unique_ptr<EndpointFile> m_endpoint;
    quint16 m_port = 0;
    bool m_stopped = false;
};

} // namespace orvy::backend
