#pragma once

#include "base/backend_home.h"
#include "downloads/download_job.h"
#include "downloads/file_transfer.h"
#include "models/model_library.h"
#include "sources/source_catalog.h"

#include <QObject>
#include <QPromise>

#include <map>
#include <memory>
#include <vector>

namespace orvy::backend {

// The queue of background downloads. Jobs run one after another (a classroom
// network is better served finishing one model than crawling on three); each is
// fetched into .ORVY/staging/<job>, a few of its files at once, every file
// checked against the manifest's size and sha256, and then moved into the model
// library in one step.
class DownloadManager : public QObject
{
    Q_OBJECT
public:
    DownloadManager(BackendHome home, SourceCatalog &catalog, ModelLibrary &library,
                    FileTransfer &transfer, QObject *parent = nullptr);
    ~DownloadManager() override;

    std::shared_ptr<DownloadJob> start(const QString &sourceId, const QString &modelId,
                                       const QString &name, const QString &version);
    std::shared_ptr<DownloadJob> job(const QString &id) const;
    QList<std::shared_ptr<DownloadJob>> jobs() const;

    void cancel(const std::shared_ptr<DownloadJob> &job);
    void retry(const std::shared_ptr<DownloadJob> &job);
    // Forgets the job and throws its staging folder away (cancelling it first).
    void remove(const std::shared_ptr<DownloadJob> &job);
    int clearFinished();

    // Cancels every job and settles every wait, for good: called before the
    // parts the jobs use go. A run that is still winding down ends without
    // touching this manager should it be gone by then.
    void stop();
    // How long stop() lets a cancelled run wind down.
    static constexpr int kWindDownMs = 5000;

    // Waits until the job is no longer queued or running. Each wait has its
    // own completion, so waits on different jobs never wake one another.
    QCoro::Task<> waitUntilDone(std::shared_ptr<DownloadJob> job);

Q_SIGNALS:
    // Once each time a job leaves the queue for good: a run has ended (also a
    // cancelled one, once it has stopped), or a queued job was cancelled.
    void jobFinished(const QString &jobId);

private:
    void pump();
    QCoro::Task<> runJob(std::shared_ptr<DownloadJob> job);
    QCoro::Task<> download(std::shared_ptr<DownloadJob> job, int run);
    void install(const DownloadJob &job, const QString &stagedFolder);
    QString stagingOf(const DownloadJob &job) const;
    QString asideOf(const DownloadJob &job) const;
    // Puts back an installed model that a re-install moved aside into this job
    // folder and never replaced, then removes the folder.
    void discardStaging(const QString &jobFolder) const;
    void restoreAsides(const QString &jobFolder) const;
    void finished(const DownloadJob &job);

    BackendHome m_home;
    SourceCatalog &m_catalog;
    ModelLibrary &m_library;
    FileTransfer &m_transfer;
    std::map<QString, std::shared_ptr<DownloadJob>> m_jobs;
    QList<QString> m_order;
    bool m_running = false;
    bool m_stopped = false;
    std::map<QString, std::vector<QPromise<void>>> m_doneWaiters;
};

} // namespace orvy::backend
