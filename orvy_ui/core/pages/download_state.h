#pragma once

#include "core/api/records.h"
#include "core/one_shot_timer.h"
#include "core/pages/download_rules.h"
#include "core/pages/page_body.h"
#include "core/pages/page_state.h"
#include "core/pages/read_tracker.h"

#include <QList>
#include <QString>

#include <chrono>
#include <memory>
#include <optional>

#include <qcoro/qcorotask.h>

namespace orvy {

// The download page's state: the model sources, the models the selected one
// offers, the background jobs, and the operations behind every control of
// the page. It reaches the backend through the shell controller's client.
// Destroying it is the page closing: outcomes that arrive afterwards are
// dropped, and the poll's timer goes with it.
//
// Reads of the model list (a load, a source picked) each take a ticket: only
// the newest one's list or failure is shown and only its end stops the
// spinner, so a pick always ends in that source's list or that source's error.
//
// The job list is kept fresh by a self-rearming poll: 2 s after the page
// opens, then 1 s after a read that found an active job and 5 s after one
// that found none; while the page is hidden a pass reads nothing and comes
// back in 10 s. Whenever a read of the job list (the poll's, a refresh's or
// the one after a job action) finds no active job where the list before it had
// one, the controller hears modelsChanged() once, so the model library
// reloads. Whenever a job stops, the models of the selected source are read
// again, so their rows say what is installed now. A download started here
// brings the next pass forward to the active pace.
class DownloadState : public PageState
{
    Q_OBJECT
public:
    static constexpr std::chrono::milliseconds kFirstPoll { 2000 };
    static constexpr std::chrono::milliseconds kActivePoll { 1000 };
    static constexpr std::chrono::milliseconds kIdlePoll { 5000 };
    static constexpr std::chrono::milliseconds kHiddenPoll { 10000 };

    // The controller outlives the state. `pollTimer` is the poll's one-shot
    // timer (the same small timer interface the shell's retries use); a real
    // timer unless a test hands in its own.
    explicit DownloadState(ShellController *controller,
                           std::unique_ptr<OneShotTimer> pollTimer = {}, QObject *parent = nullptr);
    ~DownloadState() override;

    const QList<SourceInfo> &sources() const { return m_sources; }
    const std::optional<SourceIndexInfo> &remoteIndex() const { return m_remoteIndex; }
    const QList<JobInfo> &jobs() const { return m_jobs; }
    const std::optional<QString> &selectedSourceId() const { return m_selectedSourceId; }
    bool loading() const { return m_indexReads.loading(); }
    const std::optional<QString> &error() const { return m_error; }
    bool isVisible() const { return m_visible; }
    bool hadActiveJobs() const { return m_hadActiveJobs; }
    bool pollPending() const { return m_pollTimer->isActive(); }

    // What the model list shows, the first case that applies.
    PageBody body() const;
    // The models of the index shown; empty while there is none.
    QList<RemoteModelInfo> models() const;
    // The model column's subtitle: the count, and where it came from when the
    // index is the backend's cached copy; none while there is no index.
    std::optional<QString> subtitle() const;
    // The first active job of the model, in list order.
    std::optional<JobInfo> activeJobFor(const QString &modelId) const;

    // The page has opened: load everything (not waited for) and arm the poll.
    void open();
    // Whether the page is the one on show; a hidden page's poll reads nothing.
    void setVisible(bool visible);

    QCoro::Task<> load();
    QCoro::Task<> selectSource(QString sourceId);
    QCoro::Task<> download(QString modelId);
    QCoro::Task<> refreshJobs();
    QCoro::Task<> jobAction(JobAction action, QString jobId);
    QCoro::Task<> clearFinished();
    // One pass of the poll; it arms the next one itself.
    QCoro::Task<> pollOnce();

    // Another part of the page changed the sources or started jobs. An added
    // source is selected and shown; a removed one that was selected gives way
    // to the first enabled source. Started jobs count as running from now on
    // and are followed at the active pace.
    QCoro::Task<> showAddedSource(QString sourceId);
    QCoro::Task<> forgetRemovedSource(QString sourceId);
    QCoro::Task<> followJobs(QList<JobInfo> jobs);

private:
    void schedulePoll(std::chrono::milliseconds delay);
    void showError(const QString &failure);
    // Shows the outcome of the index read `ticket` when it is the newest.
    void showIndex(ReadTracker::Ticket ticket, SourceIndexInfo index);
    void showIndexFailure(ReadTracker::Ticket ticket, const QString &failure);
    void adoptSources(QList<SourceInfo> sources);
    // Stores a job list read with `ticket`, unless a read started later has
    // already stored its list, and judges the active-to-none transition.
    void adoptJobs(QList<JobInfo> jobs, int ticket);
    void noteRunning(const JobInfo &job);
    // Reads the selected source's models again without the spinner, after a
    // job has stopped. It takes no ticket: the list it brings is shown only
    // when no read the user asked for runs or has started meanwhile, and a
    // failure changes nothing.
    QCoro::Task<> refreshIndex();
    QCoro::Task<JobInfo> startJobAction(JobAction action, const QString &jobId);

    std::unique_ptr<OneShotTimer> m_pollTimer;
    QList<SourceInfo> m_sources;
    std::optional<SourceIndexInfo> m_remoteIndex;
    QList<JobInfo> m_jobs;
    std::optional<QString> m_selectedSourceId;
    ReadTracker m_indexReads;
    std::optional<QString> m_error;
    bool m_visible = true;
    bool m_hadActiveJobs = false;
    // Job lists are numbered as their reads start: a list read earlier than
    // the one shown is older news and is dropped.
    int m_jobsTicket = 0;
    int m_shownJobsTicket = 0;
};

} // namespace orvy
