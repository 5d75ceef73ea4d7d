#include "core/pages/download_state.h"

#include "core/i18n.h"
#include <QSet>

#include <algorithm>

namespace orvy {

DownloadState::DownloadState(ShellController *controller, std::unique_ptr<OneShotTimer> pollTimer,
                             QObject *parent)
    : PageState(controller, parent)
    , m_pollTimer(pollTimer ? std::move(pollTimer) : std::make_unique<QtOneShotTimer>())
{
}

DownloadState::~DownloadState()
{
    // The page has closed: no further pass. One already waiting for its read
    // finds the page gone and arms nothing.
    m_pollTimer->cancel();
}

PageBody DownloadState::body() const
{
    if (loading())
        return PageBody::Loading;
    if (m_error)
        return PageBody::Error;
    if (models().isEmpty())
        return PageBody::Empty;
    return PageBody::Content;
}

QList<RemoteModelInfo> DownloadState::models() const
{
    return m_remoteIndex ? m_remoteIndex->models : QList<RemoteModelInfo>();
}

std::optional<QString> DownloadState::subtitle() const
{
    if (!m_remoteIndex)
        return std::nullopt;
    QString text = TCount(QStringLiteral("dl.ready"), m_remoteIndex->models.size());
    if (m_remoteIndex->fromCache)
        text += QStringLiteral(" · ") + T(QStringLiteral("dl.fromCache"));
    return text;
}

std::optional<JobInfo> DownloadState::activeJobFor(const QString &modelId) const
{
    // A copy into a folder is not this source's model being fetched.
    for (const JobInfo &job : m_jobs) {
        if (job.isActive && job.kind != u"export" && job.modelId == modelId)
            return job;
    }
    return std::nullopt;
}

void DownloadState::open()
{
    load();
    schedulePoll(kFirstPoll);
}

void DownloadState::setVisible(bool visible)
{
    m_visible = visible;
}

QCoro::Task<> DownloadState::load()
{
    const ReadTracker::Ticket ticket = m_indexReads.begin();
    const int jobsTicket = ++m_jobsTicket;
    m_error.reset();
    Q_EMIT changed();

    // All three are on their way before the first is waited for.
    auto sourcesRequest = api().sources();
    auto indexRequest = attempt(api().remoteModels(m_selectedSourceId));
    auto jobsRequest = api().jobs();
    auto failed = [this, ticket](const QString &failure) { showIndexFailure(ticket, failure); };

    auto sourcesWait = run(std::move(sourcesRequest), failed);
    auto sources = co_await sourcesWait;
    if (!sources)
        co_return;
    // The source column fills in before the models arrive.
    adoptSources(std::move(*sources));
    Q_EMIT changed();

    auto indexWait = run(std::move(indexRequest));
    auto index = co_await indexWait;
    if (!index)
        co_return;
    // A source picked meanwhile has asked for its own models: this reply is
    // about a source no longer shown, and so is its failure.
    if (index->failure && m_indexReads.isNewest(ticket)) {
        showIndexFailure(ticket, *index->failure);
        co_return;
    }
    auto jobsWait = run(std::move(jobsRequest), failed);
    auto jobs = co_await jobsWait;
    if (!jobs)
        co_return;
    adoptJobs(std::move(*jobs), jobsTicket);
    if (index->value)
        showIndex(ticket, std::move(*index->value));
    Q_EMIT changed();
}

QCoro::Task<> DownloadState::selectSource(QString sourceId)
{
    m_selectedSourceId = sourceId;
    const ReadTracker::Ticket ticket = m_indexReads.begin();
    m_error.reset();
    Q_EMIT changed();

    // Only the newest pick is shown: the user may have moved on to another
    // source while this one was slow to answer.
    auto remoteModelsWait
        = run(api().remoteModels(sourceId),
              [this, ticket](const QString &failure) { showIndexFailure(ticket, failure); });
    auto index = co_await remoteModelsWait;
    if (index)
        showIndex(ticket, std::move(*index));
}

QCoro::Task<> DownloadState::download(QString modelId)
{
    if (!m_selectedSourceId)
        co_return;
    auto startDownloadWait = run(api().startDownload(*m_selectedSourceId, modelId),
                                 [this](const QString &failure) { showError(failure); });
    auto started = co_await startDownloadWait;
    if (!started)
        co_return;
    noteRunning(*started);
    // Its progress is worth following at the active pace from now on, not
    // after whatever pause an idle list had asked for.
    schedulePoll(kActivePoll);
    // The reply is one job; the list says where it stands among the others.
    auto refresh = refreshJobs();
    co_await refresh;
}

QCoro::Task<> DownloadState::refreshJobs()
{
    const int ticket = ++m_jobsTicket;
    // A failed read changes nothing and says nothing; the poll goes on.
    auto jobsWait = run(api().jobs());
    auto jobs = co_await jobsWait;
    if (!jobs)
        co_return;
    adoptJobs(std::move(*jobs), ticket);
    Q_EMIT changed();
}

QCoro::Task<> DownloadState::jobAction(JobAction action, QString jobId)
{
    auto actionWait = run(startJobAction(action, jobId),
                          [this](const QString &failure) { showError(failure); });
    auto answered = co_await actionWait;
    if (!answered)
        co_return;
    noteRunning(*answered);
    auto refresh = refreshJobs();
    co_await refresh;
}

void DownloadState::noteRunning(const JobInfo &job)
{
    // A job this page started (or retried) counts as running from the reply
    // on: a small model from a local folder can be installed before the next
    // read of the list, and that read must still see a job end, so the rows
    // and the library look again.
    if (!job.isActive || job.id.isEmpty())
        return;
    auto same = std::find_if(m_jobs.begin(), m_jobs.end(),
                             [&job](const JobInfo &known) { return known.id == job.id; });
    if (same != m_jobs.end())
        *same = job;
    else
        m_jobs.append(job);
    m_hadActiveJobs = true;
    // This answer is newer than any read of the list already on its way: such
    // a read may have been served before the job existed and would take it
    // out again, so the job's end would never be seen. The read that follows
    // this answer is the next one shown.
    m_shownJobsTicket = m_jobsTicket + 1;
}

QCoro::Task<> DownloadState::clearFinished()
{
    // A failed clear cleared nothing, so there is nothing new to read.
    auto clearFinishedWait = run(api().clearFinished());
    if (!co_await clearFinishedWait)
        co_return;
    auto refresh = refreshJobs();
    co_await refresh;
}

QCoro::Task<> DownloadState::pollOnce()
{
    if (!m_visible) {
        schedulePoll(kHiddenPoll);
        co_return;
    }
    auto refresh = run(refreshJobs());
    if (!co_await refresh)
        co_return;
    // Counted from the end of the pass, not from its start.
    schedulePoll(anyJobActive(m_jobs) ? kActivePoll : kIdlePoll);
}

QCoro::Task<> DownloadState::showAddedSource(QString sourceId)
{
    m_selectedSourceId = sourceId;
    auto reload = load();
    co_await reload;
}

QCoro::Task<> DownloadState::forgetRemovedSource(QString sourceId)
{
    if (m_selectedSourceId == sourceId)
        m_selectedSourceId.reset();
    auto reload = load();
    co_await reload;
}

QCoro::Task<> DownloadState::followJobs(QList<JobInfo> jobs)
{
    for (const JobInfo &job : std::as_const(jobs))
        noteRunning(job);
    Q_EMIT changed();
    schedulePoll(kActivePoll);
    auto refresh = refreshJobs();
    co_await refresh;
}

void DownloadState::schedulePoll(std::chrono::milliseconds delay)
{
    // The timer belongs to this object and dies with it, so `this` is safe.
    m_pollTimer->cancel();
    m_pollTimer->start(delay, [this] { pollOnce(); });
}

void DownloadState::showError(const QString &failure)
{
    m_error = failure;
    Q_EMIT changed();
}

void DownloadState::showIndex(ReadTracker::Ticket ticket, SourceIndexInfo index)
{
    if (!m_indexReads.end(ticket))
        return;
    m_remoteIndex = std::move(index);
    Q_EMIT changed();
}

void DownloadState::showIndexFailure(ReadTracker::Ticket ticket, const QString &failure)
{
    // What arrived before the failure stays; the rest keeps its old value.
    if (m_indexReads.end(ticket))
        showError(failure);
}

void DownloadState::adoptSources(QList<SourceInfo> sources)
{
    // A selection that exists stays, even when its source has gone from the
    // list; otherwise the first enabled source, else the first, else the
    // empty id (later reads and downloads then carry that).
    if (!m_selectedSourceId) {
        const auto enabled = std::find_if(sources.cbegin(), sources.cend(),
                                          [](const SourceInfo &source) { return source.enabled; });
        if (enabled != sources.cend())
            m_selectedSourceId = enabled->id;
        else if (!sources.isEmpty())
            m_selectedSourceId = sources.first().id;
        else
            m_selectedSourceId = QString();
    }
    m_sources = std::move(sources);
}

void DownloadState::adoptJobs(QList<JobInfo> jobs, int ticket)
{
    if (ticket < m_shownJobsTicket)
        return;
    m_shownJobsTicket = ticket;
    QSet<QString> runningBefore;
    for (const JobInfo &job : std::as_const(m_jobs)) {
        if (job.isActive)
            runningBefore.insert(job.id);
    }
    m_jobs = std::move(jobs);
    for (const JobInfo &job : std::as_const(m_jobs)) {
        if (job.isActive)
            runningBefore.remove(job.id);
    }
    // Judged on every read, whoever reads first: when the list before this one
    // had an active job and this one has none, the downloads have ended and
    // the library must look again. Exactly once per such end.
    const bool activeNow = anyJobActive(m_jobs);
    const bool ended = m_hadActiveJobs && !activeNow;
    m_hadActiveJobs = activeNow;
    if (ended)
        controller()->modelsChanged();
    // A job that has just stopped may have installed its model: the rows ask
    // the source again, so they say "Installed" instead of offering the
    // download once more.
    if (!runningBefore.isEmpty())
        refreshIndex();
}

QCoro::Task<> DownloadState::refreshIndex()
{
    if (!m_selectedSourceId)
        co_return;
    const QString sourceId = *m_selectedSourceId;
    const ReadTracker::Ticket newestBefore = m_indexReads.newest();
    // Nobody asked for this read: a failure keeps the list as it was.
    auto remoteModelsWait = run(api().remoteModels(sourceId));
    auto index = co_await remoteModelsWait;
    // A read the user asked for decides what its source shows: one still
    // running, or one started meanwhile (another pick), wins over this one.
    if (!index || m_indexReads.loading() || m_indexReads.newest() != newestBefore
        || m_selectedSourceId != sourceId)
        co_return;
    m_remoteIndex = std::move(index);
    Q_EMIT changed();
}

QCoro::Task<JobInfo> DownloadState::startJobAction(JobAction action, const QString &jobId)
{
    switch (action) {
    case JobAction::Cancel:
        return api().cancelJob(jobId);
    case JobAction::Retry:
        return api().retryJob(jobId);
    case JobAction::Remove:
        break;
    }
    return api().removeJob(jobId);
}

} // namespace orvy
