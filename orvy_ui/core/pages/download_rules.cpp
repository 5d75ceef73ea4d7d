/*
 * Turns job and source records into the words, tone, percentage and button the download page
 * draws. The functions keep no state of their own. Progress passes through clampedProgress()
 * before it is rounded or judged, so the percentage and the running bar treat out-of-range input
 * alike. jobRowDetail() takes its limit wording from jobHeldText().
 */
#include "core/pages/download_rules.h"

#include "core/i18n.h"

#include <QtGlobal>

#include <cmath>

namespace orvy {

QString jobStateLabel(const QString &state)
{
    if (state == u"Queued")
        return T(QStringLiteral("dl.status.queued"));
    if (state == u"Running" || state == u"Downloading")
        return T(QStringLiteral("dl.status.downloading"));
    if (state == u"Exporting")
        return T(QStringLiteral("dl.status.exporting"));
    if (state == u"Completed")
        return T(QStringLiteral("dl.status.done"));
    if (state == u"Failed")
        return T(QStringLiteral("dl.status.failed"));
    if (state == u"Canceled")
        return T(QStringLiteral("dl.status.canceled"));
    return state;
}

JobTone jobStateTone(const QString &state)
{
    if (state == u"Completed")
        return JobTone::Ok;
    if (state == u"Failed")
        return JobTone::Danger;
    // Queued, exporting, canceled and unknown states share the accent tone with running ones.
    return JobTone::Accent;
}

double clampedProgress(double progress)
{
    // A NaN compares false with everything; it counts as nothing done.
    if (!(progress > 0))
        return 0;
    return qMin(progress, 1.0);
}

int progressPercent(double progress)
{
    // std::lround rounds halves away from zero, as the percentage should.
    return int(std::lround(clampedProgress(progress) * 100.0));
}

bool progressIsIndeterminate(double progress)
{
    // Judged on the fraction, not the rounded percentage: 0.004 shows as 0 percent yet already
    // counts as started.
    return !(clampedProgress(progress) > 0);
}

JobAction jobRowAction(const JobInfo &job)
{
    // Tested first, so an active job that also has canRetry set still offers Cancel.
    if (job.isActive)
        return JobAction::Cancel;
    if (job.canRetry)
        return JobAction::Retry;
    return JobAction::Remove;
}

QString jobRowDetail(const JobInfo &job)
{
    // Presence decides, not content: an empty error text still replaces both the detail and the
    // limit wording.
    if (job.error)
        return *job.error;
    const QString held = jobHeldText(job);
    if (held.isEmpty())
        return job.detailText;
    return job.detailText.isEmpty() ? held : job.detailText + QStringLiteral(" · ") + held;
}

QString jobHeldText(const JobInfo &job)
{
    // A throttled job without a positive limit gets no wording, so no "0" is shown as a limit.
    if (!job.throttled || job.limitKBps <= 0)
        return {};
    // Grouped by thousands in both languages: "2,048".
    return T(QStringLiteral("dl.heldByLimit"),
             { QLocale(QLocale::English).toString(job.limitKBps) });
}

QString jobRowTitle(const JobInfo &job)
{
    // One space: a reader says what is shown, and a doubled space is heard
    // as a stumble (or spoken as "space").
    if (job.version.isEmpty())
        return job.name;
    return job.name + QStringLiteral(" v") + job.version;
}

QString progressDetail(const JobInfo &job)
{
    // Unlike jobRowDetail(), this looks at neither the error nor the limit.
    return job.detailText.isEmpty() ? job.statusText : job.detailText;
}

bool anyJobActive(const QList<JobInfo> &jobs)
{
    for (const JobInfo &job : jobs) {
        if (job.isActive)
            return true;
    }
    return false;
}

std::optional<SourceSignatureText> sourceSignatureText(const SourceInfo &source)
{
    if (!source.isSigned)
        return std::nullopt;
    // With no fingerprint there is no key to name, so both texts are the plain signed label.
    if (source.keyFingerprint.isEmpty())
        return SourceSignatureText { T(QStringLiteral("dl.signed")),
                                     T(QStringLiteral("dl.signed")) };
    return SourceSignatureText {
        T(QStringLiteral("dl.signedKey"), { source.keyFingerprint }),
        T(QStringLiteral("dl.signedKeySpoken"), { source.keyFingerprint }),
    };
}

} // namespace orvy
