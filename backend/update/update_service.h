#pragma once

#include "base/backend_home.h"
#include "downloads/download_manager.h"
#include "settings/settings_store.h"

#include <QJsonObject>
#include <QSet>
#include <QThreadPool>

namespace orvy::backend {

// The launcher package the update repository offers (launcher/latest.json).
struct LauncherRelease
{
    QString version;
    QString package; // a file name inside launcher/
    qint64 size = 0;
    QString sha256;
};

// Brings installed models up to the newest version their sources offer, and looks
// for (and fetches) a newer launcher in the update repository.
class UpdateService
{
public:
    UpdateService(BackendHome home, SettingsStore &settings, SourceCatalog &catalog,
                  SourceReader &reader, ModelLibrary &library, DownloadManager &downloads,
                  QString runningVersion);

    QCoro::Task<QJsonObject> checkForUpdates(QString language);
    QCoro::Task<QJsonObject> redownloadLauncher(QString language);

    static bool isNewer(const QString &candidate, const QString &current);
    // A launcher package's file name as latest.json may give it: one plain name,
    // no folders, nothing before or after it.
    static bool isSafePackageName(const QString &name);

private:
    QCoro::Task<LauncherRelease> latestLauncher();
    // True when the package at `path` is the release, by its size and sha256.
    QCoro::Task<bool> isAlreadyHere(QString path, LauncherRelease release);

    BackendHome m_home;
    SettingsStore &m_settings;
    SourceCatalog &m_catalog;
    SourceReader &m_reader;
    ModelLibrary &m_library;
    DownloadManager &m_downloads;
    QString m_runningVersion;
    // A package already in place is opened and hashed here, off the event loop.
    QThreadPool m_workers;
    // The numbers of the partial packages being filled now.
    QSet<int> m_partialsInUse;
};

} // namespace orvy::backend
