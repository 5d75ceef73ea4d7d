/*
 * Runs the start-up work as one background coroutine: first models for a new home, then an update
 * check. The promise behind firstModels() is finished whether that step is skipped, done, failed
 * or stopped, because others wait for it. After each wait the coroutines ask mayGoOn through a
 * QPointer before they touch a member again.
 */
#include "update/startup_check.h"

#include <QFile>
#include <QFileInfo>

#include <cstdio>

namespace orvy::backend {

StartupCheck::StartupCheck(BackendHome home, SettingsStore &settings, SourceCatalog &catalog,
                           ModelLibrary &library, DownloadManager &downloads,
                           UpdateService &updates, QObject *parent)
    : QObject(parent)
    , m_home(std::move(home))
    , m_settings(settings)
    , m_catalog(catalog)
    , m_library(library)
    , m_downloads(downloads)
    , m_updates(updates)
{
    m_firstModels.start();
}

StartupCheck::~StartupCheck()
{
    stop();
}

void StartupCheck::stop()
{
    // Set first, so that anything reacting to the finished promise already finds the work stopped.
    // Finishing a promise twice does nothing, so the destructor may call stop() again.
    m_stopped = true;
    m_firstModels.finish();
}

bool StartupCheck::mayGoOn(const QPointer<StartupCheck> &check)
{
    // The pointer is tested first, since m_stopped can be read only while the object exists; the
    // function is static for the same reason.
    return check && !check->m_stopped;
}

void StartupCheck::begin()
{
    if (m_stopped)
        return;
    if (!m_settings.current().autoUpdateOnStartup
        || qEnvironmentVariable("ORVY_BACKEND_STARTUP_CHECK") == u"off") {
        m_firstModels.finish();
        return;
    }
    run(); // runs on by itself, until it ends or stop()
}

bool StartupCheck::isNewHome() const
{
    return m_library.installed().isEmpty()
        && !QFileInfo::exists(m_home.dataRoot() + u'/' + QLatin1String(kFirstModelsMarker));
}

QCoro::Task<> StartupCheck::run()
{
    const QPointer<StartupCheck> self(this);
    // Whatever happens here, the library listing that waits must not wait forever.
    try {
        if (isNewHome()) {
            auto installing = installFirstModels();
            co_await installing;
        }
    } catch (const std::exception &error) {
        std::fprintf(stderr, "orvy-backend: the first models: %s\n", error.what());
    }
    if (!mayGoOn(self))
        co_return;
    // Finished before the update check, so the library listing does not wait for updates.
    m_firstModels.finish();

    try {
        auto checking = m_updates.checkForUpdates(m_settings.replyLanguage());
        const QJsonObject outcome = co_await checking;
        if (!mayGoOn(self))
            co_return;
        std::fprintf(stdout, "orvy-backend: start-up check: %s\n",
                     qPrintable(outcome.value(QStringLiteral("message")).toString()));
        // Output to a pipe or file is buffered, so without this the line could appear much later.
        std::fflush(stdout);
    } catch (const std::exception &error) {
        std::fprintf(stderr, "orvy-backend: start-up check: %s\n", error.what());
    }
}

QCoro::Task<> StartupCheck::installFirstModels()
{
    const QPointer<StartupCheck> self(this);
    const QString sourceId = QString::fromLatin1(kBuiltInSource);
    const SourceConfig *source = m_settings.source(sourceId);
    if (!source || !source->enabled)
        co_return;
    const QString language = m_settings.replyLanguage();
    QList<std::shared_ptr<DownloadJob>> jobs;
    try {
        auto reading = m_catalog.index(sourceId);
        const SourceIndex index = co_await reading;
        if (!mayGoOn(self))
            co_return;
        // All downloads are started before the first is waited for.
        for (const Manifest &model : index.models)
            jobs.append(
                m_downloads.start(sourceId, model.id, model.displayName(language), model.version));
    } catch (const SourceError &error) {
        std::fprintf(stderr, "orvy-backend: the first models: %s\n", qPrintable(error.message()));
        co_return;
    }
    // An empty index does not count as a complete set, so no marker is left for it.
    bool allInstalled = !jobs.isEmpty();
    for (const auto &job : jobs) {
        auto waiting = m_downloads.waitUntilDone(job);
        co_await waiting;
        if (!mayGoOn(self))
            co_return;
        allInstalled = allInstalled && job->state == DownloadJob::State::Completed;
    }
    // Only a complete set counts: otherwise the next start tries again.
    if (allInstalled) {
        // Only the existence of the file matters, so it stays empty. If it cannot be created, the
        // installed models alone keep the home from looking new.
        QFile marker(m_home.dataRoot() + u'/' + QLatin1String(kFirstModelsMarker));
        [[maybe_unused]] const bool written = marker.open(QIODevice::WriteOnly);
    }
}

} // namespace orvy::backend
