#pragma once

#include "base/backend_home.h"
#include "downloads/download_manager.h"
#include "models/model_library.h"
#include "settings/settings_store.h"
#include "sources/source_catalog.h"
#include "update/update_service.h"

#include <QFuture>
#include <QObject>
#include <QPointer>
#include <QPromise>

#include <qcoro/qcorotask.h>

namespace orvy::backend {

// What the backend does once when it starts, if the settings ask for it
// (autoUpdateOnStartup): a home that has never had models gets the built-in
// source's models, so a fresh installation opens with its teaching models,
// offline; then the installed models are brought up to date from their
// sources. The jobs show on the download page like any others.
//
// The work runs on by itself; stop() ends it for good. Whatever it was waiting
// for may still come back after that, even after this object is gone, so each
// step after a wait looks first whether it may go on.
class StartupCheck : public QObject
{
    Q_OBJECT
public:
    // The built-in source whose models a new home receives.
    static constexpr const char *kBuiltInSource = "samples";
    // Left in the data folder once a new home has received them, so a library
    // the teacher has emptied on purpose stays empty.
    static constexpr const char *kFirstModelsMarker = "first-models-installed";

    StartupCheck(BackendHome home, SettingsStore &settings, SourceCatalog &catalog,
                 ModelLibrary &library, DownloadManager &downloads, UpdateService &updates,
                 QObject *parent = nullptr);
    ~StartupCheck() override;

    // Starts the work in the background. ORVY_BACKEND_STARTUP_CHECK=off skips it
    // (tests that want a library exactly as they made it).
    void begin();
    // Finished once a new home has its first models (or could not get them):
    // the library is listed only then, so the first look at it is not empty.
    QFuture<void> firstModels() const { return m_firstModels.future(); }
    // Ends the work: the first models count as settled, so nobody waits for
    // them any more, and nothing more is started. Called before the parts this
    // check uses go.
    void stop();

private:
    QCoro::Task<> run();
    QCoro::Task<> installFirstModels();
    bool isNewHome() const;
    // After a wait: the check still exists and has not been stopped.
    static bool mayGoOn(const QPointer<StartupCheck> &check);

    BackendHome m_home;
    SettingsStore &m_settings;
    SourceCatalog &m_catalog;
    ModelLibrary &m_library;
    DownloadManager &m_downloads;
    UpdateService &m_updates;
    QPromise<void> m_firstModels;
    bool m_stopped = false;
};

} // namespace orvy::backend
