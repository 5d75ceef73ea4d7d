#include "downloads/download_manager.h"

#include "base/json_file.h"

#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QPointer>
#include <QTimer>
#include <QUuid>

#include <QFuture>

#include <qcoro/qcorofuture.h>

#include <utility>

namespace orvy::backend {

DownloadManager::DownloadManager(BackendHome home, SourceCatalog &catalog, ModelLibrary &library,
                                 FileTransfer &transfer, QObject *parent)
    : QObject(parent)
    , m_home(std::move(home))
    , m_catalog(catalog)
    , m_library(library)
    , m_transfer(transfer)
{
    // Staging folders of an earlier run belong to jobs nobody can retry any more,
    // but one may hold an installed model that was moved aside for a new version
    // when the process died: that goes back first.
    const QDir staging(m_home.stagingRoot());
    for (const QString &jobFolder :
         staging.entryList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden))
        discardStaging(staging.filePath(jobFolder));
    QDir().mkpath(m_home.stagingRoot());
}

DownloadManager::~DownloadManager()
{
    stop();
}

void DownloadManager::stop()
{
    m_stopped = true;
    for (const auto &job : jobs())
        cancel(job);
    // A cancelled run notices at its next step, which comes from the event
    // loop (its aborted reply, a finished disk write); until then it holds on
    // to the transfer and the network, which must still be whole. It is given
    // a moment to wind down; a run stuck beyond that is left behind.
    if (m_running) {
        QEventLoop windingDown;
        const auto ended = connect(this, &DownloadManager::jobFinished, &windingDown, [&] {
            if (!m_running)
                windingDown.quit();
        });
        QTimer::singleShot(kWindDownMs, &windingDown, &QEventLoop::quit);
        windingDown.exec(QEventLoop::ExcludeUserInputEvents);
        disconnect(ended);
        if (m_running)
            qWarning("a cancelled download did not wind down within %d ms", kWindDownMs);
    }
    // A running job whose run has not noticed the cancel yet still has waiters.
    auto waiters = std::exchange(m_doneWaiters, {});
    for (auto &[id, promises] : waiters) {
        for (QPromise<void> &promise : promises)
            promise.finish();
    }
}

namespace {

// An installed model moved aside during a re-install waits in its job's staging
// folder as "<id>.previous". Model ids never contain a dot, so this name cannot
// be taken by the new version staged beside it, whatever its id.
const QString kAsideSuffix = QStringLiteral(".previous");

} // namespace

QString DownloadManager::asideOf(const DownloadJob &job) const
{
    return stagingOf(job) + u'/' + job.modelId + kAsideSuffix;
}

void DownloadManager::restoreAsides(const QString &jobFolder) const
{
    const QDir folder(jobFolder);
    const QStringList asides = folder.entryList({ QStringLiteral("*") + kAsideSuffix },
                                                QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString &aside : asides) {
        const QString id = aside.chopped(kAsideSuffix.size());
        if (!isValidModelId(id))
            continue;
        const QString target = m_library.folderOf(id);
        if (QFileInfo::exists(target))
            continue; // the new version made it into place; the old one may go
        if (QDir().rename(folder.filePath(aside), target))
            m_library.noteChanged();
        else
            qWarning("cannot put the installed version of %s back from %s", qPrintable(id),
                     qPrintable(jobFolder));
    }
}

void DownloadManager::discardStaging(const QString &jobFolder) const
{
    restoreAsides(jobFolder);
    QDir(jobFolder).removeRecursively();
}

std::shared_ptr<DownloadJob> DownloadManager::start(const QString &sourceId, const QString &modelId,
                                                    const QString &name, const QString &version)
{
    auto job = std::make_shared<DownloadJob>();
    job->id = QUuid::createUuid().toString(QUuid::Id128).left(16);
    job->sourceId = sourceId;
    job->modelId = modelId;
    job->name = name.isEmpty() ? modelId : name;
    job->version = version;
    m_jobs[job->id] = job;
    m_order.append(job->id);
    pump();
    return job;
}

std::shared_ptr<DownloadJob> DownloadManager::job(const QString &id) const
{
    auto it = m_jobs.find(id);
    return it == m_jobs.end() ? nullptr : it->second;
}

QList<std::shared_ptr<DownloadJob>> DownloadManager::jobs() const
{
    QList<std::shared_ptr<DownloadJob>> out;
    for (const QString &id : m_order)
        out.append(m_jobs.at(id));
    return out;
}

void DownloadManager::cancel(const std::shared_ptr<DownloadJob> &job)
{
    if (!job->isActive())
        return;
    const bool wasRunning = job->state == DownloadJob::State::Downloading;
    job->state = DownloadJob::State::Canceled;
    job->bytesPerSecond = 0;
    ++job->run;
    for (const QPointer<QNetworkReply> &reply : job->activeReplies) {
        if (reply)
            reply->abort();
    }
    // A running job is finished by its run, once that has noticed the cancel
    // and cleaned up; a queued one has no run to do it.
    if (!wasRunning)
        finished(*job);
}

void DownloadManager::retry(const std::shared_ptr<DownloadJob> &job)
{
    if (!job->canRetry())
        return;
    job->state = DownloadJob::State::Queued;
    job->error.clear();
    job->bytesPerSecond = 0;
    ++job->run;
    pump();
}

void DownloadManager::remove(const std::shared_ptr<DownloadJob> &job)
{
    const bool running = job->state == DownloadJob::State::Downloading;
    cancel(job);
    m_jobs.erase(job->id);
    m_order.removeAll(job->id);
    // A running job clears its own staging when it notices the cancel.
    if (!running)
        discardStaging(stagingOf(*job));
}

int DownloadManager::clearFinished()
{
    int removed = 0;
    for (const auto &job : jobs()) {
        if (job->isDone()) {
            remove(job);
            ++removed;
        }
    }
    return removed;
}

QCoro::Task<> DownloadManager::waitUntilDone(std::shared_ptr<DownloadJob> job)
{
    if (!job->isActive())
        co_return;
    QPromise<void> &waiter = m_doneWaiters[job->id].emplace_back();
    waiter.start();
    QFuture<void> done = waiter.future();
    co_await done;
}

void DownloadManager::finished(const DownloadJob &job)
{
    if (auto waiters = m_doneWaiters.extract(job.id)) {
        for (QPromise<void> &waiter : waiters.mapped())
            waiter.finish();
    }
    Q_EMIT jobFinished(job.id);
}

QString DownloadManager::stagingOf(const DownloadJob &job) const
{
    return m_home.stagingRoot() + u'/' + job.id;
}

void DownloadManager::pump()
{
    if (m_running || m_stopped)
        return;
    for (const QString &id : m_order) {
        auto job = m_jobs.at(id);
        if (job->state == DownloadJob::State::Queued) {
            m_running = true;
            runJob(job);
            return;
        }
    }
}

QCoro::Task<> DownloadManager::runJob(std::shared_ptr<DownloadJob> job)
{
    const QPointer<DownloadManager> self(this);
    const int run = job->run;
    job->state = DownloadJob::State::Downloading;
    try {
        co_await download(job, run);
        if (self && job->run == run) {
            job->state = DownloadJob::State::Completed;
            job->bytesPerSecond = 0;
            discardStaging(stagingOf(*job));
        }
    } catch (const TransferError &error) {
        if (job->run == run) {
            job->state
                = error.canceled() ? DownloadJob::State::Canceled : DownloadJob::State::Failed;
            job->error = error.canceled() ? QString() : error.message();
            job->failure = error.kind();
        }
    } catch (const SourceError &error) {
        if (job->run == run) {
            job->state = DownloadJob::State::Failed;
            job->error = error.message();
            // What the source serves is not what its publisher signed.
            job->failure = dynamic_cast<const SourceVerificationError *>(&error)
                ? TransferFailure::Verification
                : TransferFailure::Source;
        }
    }
    job->activeReplies.clear();
    if (!self)
        co_return;
    if (!m_jobs.count(job->id))
        discardStaging(stagingOf(*job));
    m_running = false;
    // Retried while this run was winding down: the new run finishes it later.
    if (job->isDone())
        finished(*job);
    // Start the next one from the event loop, not from inside this coroutine.
    QTimer::singleShot(0, this, &DownloadManager::pump);
}

QCoro::Task<> DownloadManager::download(std::shared_ptr<DownloadJob> job, int run)
{
    const Manifest manifest = co_await m_catalog.freshManifest(job->sourceId, job->modelId);
    if (job->stale(run))
        throw TransferError(QStringLiteral("canceled"), TransferFailure::Canceled);
    job->manifest = manifest;
    job->bytesTotal = manifest.totalSize();
    const QString root = m_catalog.rootOf(job->sourceId);
    const QString staged = stagingOf(*job) + u'/' + manifest.id;
    QDir().mkpath(staged);

    // Each file is verified by its size and sha256 while it arrives; each counts
    // what it has towards the job's bytes, what an earlier run left included.
    QList<FileToFetch> files;
    for (const ManifestFile &file : manifest.files)
        files.append(
            { SourceReader::join(root, QStringLiteral("model/%1/%2").arg(manifest.id, file.path)),
              staged + u'/' + file.path, file });
    job->bytesDone = 0;
    QCoro::Task<> fetching = m_transfer.fetch(job, files, run);
    co_await fetching;
    if (job->stale(run))
        throw TransferError(QStringLiteral("canceled"), TransferFailure::Canceled);
    QJsonDocument document(manifest.raw);
    QString problem;
    if (!JsonFile::writeAtomically(staged + u'/' + manifest.id + QStringLiteral(".json"), document,
                                   {}, &problem))
        throw TransferError(
            QStringLiteral("cannot write the manifest into %1: %2").arg(staged, problem),
            TransferFailure::Installation);
    install(*job, staged);
}

void DownloadManager::install(const DownloadJob &job, const QString &stagedFolder)
{
    const QString target = m_library.folderOf(job.modelId);
    const QString old = asideOf(job);
    const bool hadOlder = QFileInfo::exists(target);
    // Both renames stay on one file system (.ORVY), so each is a single step; the
    // older version is moved aside only now that the new one is complete, and put
    // back if the new one cannot take its place (or, should the process die in
    // between, when the staging folder is next discarded).
    if (hadOlder && !QDir().rename(target, old))
        throw TransferError(
            QStringLiteral("cannot move the installed version of %1 aside").arg(job.modelId),
            TransferFailure::Installation);
    const bool placed = QDir().rename(stagedFolder, target);
    // The older version has left its place either way, if only for a moment.
    m_library.noteChanged();
    if (!placed) {
        if (hadOlder)
            QDir().rename(old, target);
        throw TransferError(
            QStringLiteral("cannot move %1 into the model library").arg(job.modelId),
            TransferFailure::Installation);
    }
    if (hadOlder)
        QDir(old).removeRecursively();
}

} // namespace orvy::backend
