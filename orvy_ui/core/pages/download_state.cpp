#include "core/pages/download_state.h"

#include "core/i18n.h"
#include "core/pages/failure_text.h"
#include "core/pages/request_attempt.h"

#include <QPointer>
#include <QSet>

#include <algorithm>
#include <exception>

namespace orvy {

DownloadState::DownloadState(ShellController *controller, std::unique_ptr<OrvyRetryTimer> pollTimer,
                             QObject *parent)
    : QObject(parent)
    , m_controller(controller)
    , m_pollTimer(pollTimer ? std::move(pollTimer) : std::make_unique<OrvyQtRetryTimer>())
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
    if (m_loading)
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
    for (const JobInfo &job : m_jobs) {
        if (job.isActive && job.modelId == modelId)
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
    QPointer<DownloadState> self(this);
    beginRead();
    const int indexTicket = ++m_indexTicket;
    const int jobsTicket = ++m_jobsTicket;
    Q_EMIT changed();

    // All three are on their way before the first is waited for.
    auto sourcesRequest = m_controller->api().sources();
    auto indexRequest = m_controller->api().remoteModels(m_selectedSourceId);
    auto jobsRequest = m_controller->api().jobs();
    std::optional<QString> failure;
    try {
        QList<SourceInfo> sources = co_await sourcesRequest;
        if (!self)
            co_return;
        // The source column fills in before the models arrive.
        adoptSources(std::move(sources));
        Q_EMIT changed();

        std::optional<SourceIndexInfo> index;
        std::exception_ptr indexFailure;
        try {
            index = co_await indexRequest;
        } catch (...) {
            indexFailure = std::current_exception();
        }
        if (!self)
            co_return;
        // A source picked meanwhile has asked for its own models: this reply
        // is about a source no longer shown, and so is its failure.
        if (indexFailure && indexTicket == m_indexTicket)
            std::rethrow_exception(indexFailure);

        QList<JobInfo> jobs = co_await jobsRequest;
        if (!self)
            co_return;
        if (index && indexTicket == m_indexTicket)
            m_remoteIndex = std::move(index);
        endRead();
        adoptJobs(std::move(jobs), jobsTicket);
        Q_EMIT changed();
        co_return;
    } catch (...) {
        failure = failureText(std::current_exception());
    }
    if (!self)
        co_return;
    // What arrived before the failure stays; the rest keeps its old value.
    m_error = failure;
    endRead();
    Q_EMIT changed();
}

QCoro::Task<> DownloadState::selectSource(QString sourceId)
{
    QPointer<DownloadState> self(this);
    m_selectedSourceId = sourceId;
    beginRead();
    const int ticket = ++m_indexTicket;
    Q_EMIT changed();

    auto request = attemptRequest(m_controller->api().remoteModels(sourceId));
    RequestAttempt<SourceIndexInfo> outcome = co_await request;
    if (!self)
        co_return;
    endRead();
    // Only the newest pick is shown: the user may have moved on to another
    // source while this one was slow to answer.
    if (ticket == m_indexTicket) {
        if (outcome.value)
            m_remoteIndex = std::move(outcome.value);
        else
            m_error = outcome.failure;
    }
    Q_EMIT changed();
}

QCoro::Task<> DownloadState::download(QString modelId)
{
    QPointer<DownloadState> self(this);
    if (!m_selectedSourceId)
        co_return;
    const QString sourceId = *m_selectedSourceId;
    JobInfo started;
    try {
        auto request = m_controller->api().startDownload(sourceId, modelId);
        started = co_await request;
    } catch (...) {
        const QString text = failureText(std::current_exception());
        if (self) {
            self->m_error = text;
            Q_EMIT self->changed();
        }
        co_return;
    }
    if (!self)
        co_return;
    noteRunning(started);
    // The reply is one job; the list says where it stands among the others.
    auto refresh = refreshJobs();
    co_await refresh;
}

QCoro::Task<> DownloadState::refreshJobs()
{
    QPointer<DownloadState> self(this);
    const int ticket = ++m_jobsTicket;
    std::optional<QList<JobInfo>> jobs;
    try {
        auto request = m_controller->api().jobs();
        jobs = co_await request;
    } catch (...) {
        // A failed read changes nothing and says nothing; the poll goes on.
    }
    if (!self || !jobs)
        co_return;
    adoptJobs(std::move(*jobs), ticket);
    Q_EMIT changed();
}

QCoro::Task<> DownloadState::jobAction(JobAction action, QString jobId)
{
    QPointer<DownloadState> self(this);
    JobInfo answered;
    try {
        auto request = startJobAction(action, jobId);
        answered = co_await request;
    } catch (...) {
        const QString text = failureText(std::current_exception());
        if (self) {
            self->m_error = text;
            Q_EMIT self->changed();
        }
        co_return;
    }
    if (!self)
        co_return;
    noteRunning(answered);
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
    QPointer<DownloadState> self(this);
    try {
        auto request = m_controller->api().clearFinished();
        co_await request;
    } catch (...) {
        // Nothing was cleared, so there is nothing new to read.
        co_return;
    }
    if (!self)
        co_return;
    auto refresh = refreshJobs();
    co_await refresh;
}

QCoro::Task<> DownloadState::pollOnce()
{
    QPointer<DownloadState> self(this);
    if (!m_visible) {
        schedulePoll(kHiddenPoll);
        co_return;
    }
    auto refresh = refreshJobs();
    co_await refresh;
    if (!self)
        co_return;
    // Counted from the end of the pass, not from its start.
    schedulePoll(anyJobActive(m_jobs) ? kActivePoll : kIdlePoll);
}

void DownloadState::schedulePoll(std::chrono::milliseconds delay)
{
    // The timer belongs to this object and dies with it, so `this` is safe.
    m_pollTimer->cancel();
    m_pollTimer->start(delay, [this] { pollOnce(); });
}

void DownloadState::beginRead()
{
    ++m_runningReads;
    m_loading = true;
    m_error.reset();
}

void DownloadState::endRead()
{
    --m_runningReads;
    m_loading = m_runningReads > 0;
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
        m_controller->modelsChanged();
    // A job that has just stopped may have installed its model: the rows ask
    // the source again, so they say "Installed" instead of offering the
    // download once more.
    if (!runningBefore.isEmpty())
        refreshIndex();
}

QCoro::Task<> DownloadState::refreshIndex()
{
    QPointer<DownloadState> self(this);
    if (!m_selectedSourceId)
        co_return;
    const int ticket = ++m_indexTicket;
    std::optional<SourceIndexInfo> index;
    try {
        auto request = m_controller->api().remoteModels(*m_selectedSourceId);
        index = co_await request;
    } catch (...) {
        // Nobody asked for this read: a failure keeps the list as it was.
    }
    if (!self || !index || ticket != m_indexTicket)
        co_return;
    m_remoteIndex = std::move(index);
    Q_EMIT changed();
}

QCoro::Task<JobInfo> DownloadState::startJobAction(JobAction action, const QString &jobId)
{
    switch (action) {
    case JobAction::Cancel:
        return m_controller->api().cancelJob(jobId);
    case JobAction::Retry:
        return m_controller->api().retryJob(jobId);
    case JobAction::Remove:
        break;
    }
    return m_controller->api().removeJob(jobId);
}

} // namespace orvy
