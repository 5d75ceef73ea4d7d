/*
 * Copies installed models into a chosen folder as a model source tree, one job at a time. start()
 * and retry() queue a job and call pump(), which runs exportModel() on a pool thread; when that
 * ends, a handler on this object's thread sets the final state and pumps again. exportModel()
 * builds the copy in a staging folder, renames it into place and then rewrites index.json. The
 * worker reports through bytesTotal and bytesDone and watches canceled, while state and error are
 * set on this side. m_jobs and m_order list the same jobs and must change together.
 */
#include "share/tree_export.h"

#include "base/json_file.h"
#include "base/text_format.h"
#include "downloads/sha256.h"
#include "share/model_view.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFutureWatcher>
#include <QJsonArray>
#include <QUuid>
#include <QtConcurrent/QtConcurrentRun>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace orvy::backend {

namespace {

constexpr qsizetype kChunk = 1024 * 1024;

QString systemError()
{
    // Reads errno, so call it right after the failed call, before another one overwrites it.
    return QString::fromLocal8Bit(std::strerror(errno));
}

QString randomTag()
{
    return QUuid::createUuid().toString(QUuid::Id128).left(8);
}

bool writeAll(int descriptor, const char *data, qint64 size)
{
    while (size > 0) {
        // write() may take only part of the data: if 700000 of 1048576 bytes go out, the next
        // round offers the remaining 348576.
        const ssize_t n = ::write(descriptor, data, size_t(size));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        data += n;
        size -= n;
    }
    return true;
}

// Copies one listed file, hashing it on the way; empty on success.
QString copyFile(const ModelView::File &file, const QString &destination, ExportJob &job)
{
    QDir().mkpath(QFileInfo(destination).absolutePath());
    const int in = ModelView::reopen(file);
    const int out = ::open(QFile::encodeName(destination).constData(),
                           O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    QString problem;
    if (in < 0 || out < 0)
        problem = QStringLiteral("cannot create %1: %2").arg(destination, systemError());
    Sha256 hash;
    QByteArray buffer(kChunk, Qt::Uninitialized);
    qint64 offset = 0;
    while (problem.isEmpty() && offset < file.size) {
        if (job.canceled)
            return QStringLiteral("canceled");
        // Each read asks for a full chunk at an explicit offset: a file of 2500000 bytes comes in
        // as 1048576, 1048576 and 402848. A file shorter than listed ends in the n <= 0 branch
        // instead of looping on.
        const ssize_t n = ::pread(in, buffer.data(), size_t(kChunk), offset);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            problem = QStringLiteral("cannot read the installed %1").arg(destination);
            break;
        }
        hash.add(QByteArrayView(buffer.constData(), n));
        if (!writeAll(out, buffer.constData(), n))
            problem = QStringLiteral("cannot write %1: %2").arg(destination, systemError());
        offset += n;
        job.bytesDone += n;
    }
    // A stick may be pulled once the job says it is done: the bytes must be on it.
    if (problem.isEmpty() && ::fdatasync(out) != 0)
        problem = QStringLiteral("cannot write %1: %2").arg(destination, systemError());
    // A file of zero bytes skips the loop but is still created and checked here.
    if (problem.isEmpty() && hash.hexDigest() != file.sha256)
        problem = QStringLiteral("the installed file does not match its manifest: %1")
                      .arg(QFileInfo(destination).fileName());
    if (in >= 0)
        ::close(in);
    if (out >= 0)
        ::close(out);
    return problem;
}

// index.json lists every model whose manifest is in the tree, those of earlier
// exports included.
QString rewriteIndex(const QString &folder)
{
    QStringList ids;
    const QDir models(folder + QStringLiteral("/model"));
    // entryList() leaves out hidden folders unless QDir::Hidden is given, so the dotted staging
    // and old folders stay out of the index.
    for (const QString &id : models.entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name)) {
        if (isValidModelId(id) && QFileInfo::exists(models.filePath(id + u'/' + id + ".json")))
            ids.append(id);
    }
    QString problem;
    if (!JsonFile::writeAtomically(
            folder + QStringLiteral("/index.json"),
            QJsonDocument(
                QJsonObject { { QStringLiteral("models"), QJsonArray::fromStringList(ids) } }),
            {}, &problem))
        return QStringLiteral("cannot write index.json: %1").arg(problem);
    return {};
}

} // namespace

QJsonObject ExportJob::toJson(const QString &language) const
{
    const bool en = language == u"en";
    QString stateName, status;
    switch (state) {
    case State::Queued:
        stateName = QStringLiteral("Queued");
        status = en ? QStringLiteral("Waiting") : QStringLiteral("等待中");
        break;
    case State::Exporting:
        stateName = QStringLiteral("Exporting");
        status = en ? QStringLiteral("Exporting") : QStringLiteral("导出中");
        break;
    case State::Completed:
        stateName = QStringLiteral("Completed");
        status = en ? QStringLiteral("Exported") : QStringLiteral("已导出");
        break;
    case State::Failed:
        stateName = QStringLiteral("Failed");
        status = en ? QStringLiteral("Failed") : QStringLiteral("失败");
        break;
    case State::Canceled:
        stateName = QStringLiteral("Canceled");
        status = en ? QStringLiteral("Canceled") : QStringLiteral("已取消");
        break;
    }
    // Each counter is read once, because a running copy keeps raising bytesDone and the fraction
    // and the text should agree. With 300 of 1200 bytes done, progress is 0.25; while the total is
    // still 0, a running job shows 0.0 and no detailText.
    const qint64 total = bytesTotal;
    const qint64 done = state == State::Completed ? total : qint64(bytesDone);
    QJsonObject o {
        { QStringLiteral("id"), id },
        { QStringLiteral("kind"), QStringLiteral("export") },
        { QStringLiteral("modelId"), modelId },
        { QStringLiteral("name"), name },
        { QStringLiteral("version"), version },
        { QStringLiteral("folder"), folder },
        { QStringLiteral("state"), stateName },
        { QStringLiteral("progress"),
          state == State::Completed ? 1.0 : (total > 0 ? double(done) / double(total) : 0.0) },
        { QStringLiteral("statusText"), status },
        { QStringLiteral("detailText"),
          total > 0 ? QStringLiteral("%1 / %2").arg(formatBytes(done), formatBytes(total))
                    : QString() },
        { QStringLiteral("isActive"), isActive() },
        { QStringLiteral("canRetry"), state == State::Failed || state == State::Canceled },
        { QStringLiteral("isDone"), !isActive() }
    };
    if (state == State::Failed)
        o.insert(QStringLiteral("error"),
                 (en ? QStringLiteral("Export failed: ") : QStringLiteral("导出失败：")) + error);
    return o;
}

TreeExport::TreeExport(QString modelRoot, QObject *parent)
    : QObject(parent)
    , m_modelRoot(std::move(modelRoot))
{
}

TreeExport::~TreeExport()
{
    stop();
}

// Runs on a pool thread, so it works on its arguments and touches no member of TreeExport. An
// empty result means success; otherwise it is the problem to show.
QString TreeExport::exportModel(const QString &modelRoot, ExportJob &job)
{
    QString problem;
    // One view serves the whole job, so that manifest and files belong to the same version even if
    // the model is re-installed meanwhile.
    const auto view = ModelView::open(modelRoot, job.modelId, &problem);
    if (!view)
        return problem;
    job.bytesTotal = view->manifest().totalSize();
    const QString models = job.folder + QStringLiteral("/model");
    // Staged next to the target, inside the same parent folder, so that the final step is a rename
    // and not a second copy.
    const QString staging
        = models + QStringLiteral("/.") + job.modelId + QStringLiteral(".export-") + randomTag();
    if (!QDir().mkpath(staging))
        return QStringLiteral("cannot create %1").arg(staging);
    for (const ManifestFile &listed : view->manifest().files) {
        problem = copyFile(*view->file(listed.path), staging + u'/' + listed.path, job);
        if (!problem.isEmpty())
            break;
    }
    if (problem.isEmpty()
        && !JsonFile::writeAtomically(staging + u'/' + job.modelId + QStringLiteral(".json"),
                                      view->manifestBytes(), {}, &problem))
        problem = QStringLiteral("cannot write the manifest: %1").arg(problem);
    // The finished copy replaces an earlier export of the same model at once.
    const QString target = models + u'/' + job.modelId;
    const QString old
        = models + QStringLiteral("/.") + job.modelId + QStringLiteral(".old-") + randomTag();
    const bool hadOld = QFileInfo::exists(target);
    // A folder cannot be renamed over one that has files in it, so the earlier export is moved
    // aside first; if the next rename fails, the code moves it back.
    if (problem.isEmpty() && hadOld && !QDir().rename(target, old))
        problem = QStringLiteral("cannot replace %1").arg(target);
    if (problem.isEmpty() && !QDir().rename(staging, target)) {
        problem = QStringLiteral("cannot move the copy into %1").arg(target);
        if (hadOld)
            QDir().rename(old, target);
    }
    // After a successful rename nothing is left under this name; after a failure or a cancel this
    // clears the partial copy.
    QDir(staging).removeRecursively();
    QDir(old).removeRecursively();
    if (!problem.isEmpty())
        return problem;
    return rewriteIndex(job.folder);
}

std::shared_ptr<ExportJob> TreeExport::start(const QString &modelId, const QString &name,
                                             const QString &version, const QString &folder)
{
    auto job = std::make_shared<ExportJob>();
    job->id = QStringLiteral("export-") + QUuid::createUuid().toString(QUuid::Id128).left(12);
    job->modelId = modelId;
    job->name = name;
    job->version = version;
    job->folder = folder;
    m_jobs[job->id] = job;
    m_order.append(job->id);
    pump();
    return job;
}

std::shared_ptr<ExportJob> TreeExport::job(const QString &id) const
{
    const auto it = m_jobs.find(id);
    return it == m_jobs.end() ? nullptr : it->second;
}

QList<std::shared_ptr<ExportJob>> TreeExport::jobs() const
{
    // A separate list, so that clearFinished() can remove jobs while it walks the result.
    QList<std::shared_ptr<ExportJob>> out;
    for (const QString &id : m_order)
        out.append(m_jobs.at(id));
    return out;
}

void TreeExport::cancel(const std::shared_ptr<ExportJob> &job)
{
    if (!job->isActive())
        return;
    // For a running copy only the flag is set, and its state changes later in the handler set up
    // by pump(). A queued job has no worker to end it, so its state is set right here.
    job->canceled = true;
    if (job->state == ExportJob::State::Queued)
        job->state = ExportJob::State::Canceled;
    // A running copy notices between two chunks and ends as canceled.
}

void TreeExport::retry(const std::shared_ptr<ExportJob> &job)
{
    if (job->isActive())
        return;
    job->state = ExportJob::State::Queued;
    job->error.clear();
    // Left set, the flag would end the new run at its first chunk.
    job->canceled = false;
    job->bytesDone = 0;
    // The job keeps its place in m_order: if A failed, B is running and C waits, a retried A goes
    // before C.
    pump();
}

// A running job leaves the lists at once, but m_running and the handler keep it alive until its
// copy ends, and the next job waits until then.
void TreeExport::remove(const std::shared_ptr<ExportJob> &job)
{
    cancel(job);
    m_jobs.erase(job->id);
    m_order.removeAll(job->id);
}

int TreeExport::clearFinished()
{
    int removed = 0;
    for (const auto &job : jobs()) {
        if (!job->isActive()) {
            remove(job);
            ++removed;
        }
    }
    return removed;
}

void TreeExport::stop()
{
    // Set first, so that the pump() in a finishing job's handler starts no further job.
    m_stopped = true;
    for (const auto &job : jobs())
        cancel(job);
    // The copy holds on to its job and the folder; it stops within a chunk.
    if (m_running)
        m_future.waitForFinished();
}

void TreeExport::pump()
{
    if (m_running || m_stopped)
        return;
    for (const QString &id : m_order) {
        const auto job = m_jobs.at(id);
        if (job->state != ExportJob::State::Queued)
            continue;
        m_running = job;
        job->state = ExportJob::State::Exporting;
        auto *watcher = new QFutureWatcher<QString>(this);
        // Connected before setFuture(), so that a copy that ends very quickly is not missed. The
        // captured pointer keeps the job alive, which the worker holds only by reference.
        connect(watcher, &QFutureWatcher<QString>::finished, this, [this, watcher, job] {
            watcher->deleteLater();
            const QString problem = watcher->result();
            // Tested before problem, because a copy stopped by a cancel also returns a text and
            // would otherwise count as failed.
            if (job->canceled)
                job->state = ExportJob::State::Canceled;
            else if (problem.isEmpty())
                job->state = ExportJob::State::Completed;
            else
                job->state = ExportJob::State::Failed;
            job->error = job->canceled ? QString() : problem;
            // Must be cleared first, or pump() would take the queue as busy and start nothing.
            m_running.reset();
            pump();
        });
        m_future = QtConcurrent::run(&TreeExport::exportModel, m_modelRoot, std::ref(*job));
        watcher->setFuture(m_future);
        return;
    }
}

} // namespace orvy::backend
