#pragma once

#include "core/api/records.h"

#include <QList>
#include <QString>

#include <optional>

namespace orvy {

// The widget-free rules behind the download page's drawing: what a job's
// state is called and in which colour, how much of a job is done and what its
// row offers.

// The colour family of a job's state pill; the view turns it into the token
// in force when it paints.
enum class JobTone { Accent, Ok, Danger };

// The one button a job row offers, in order of precedence.
enum class JobAction { Cancel, Retry, Remove };

// The label of a job state as the backend spells it: the known states are
// translated (the comparison is exact), anything else is shown as it stands.
QString jobStateLabel(const QString &state);
JobTone jobStateTone(const QString &state);

// A job's progress kept inside 0..1, whatever the backend sent.
double clampedProgress(double progress);
// The clamped progress as a whole percentage, rounded half away from zero.
int progressPercent(double progress);
// A progress block shows a running bar without a value while nothing is done.
bool progressIsIndeterminate(double progress);

// Cancel while active, else retry when the backend allows it, else remove.
JobAction jobRowAction(const JobInfo &job);
// The faint line under a job row's bar: the failure when there is one, else
// the detail (possibly empty), followed by the words saying that the download
// limit holds the job back while it does.
QString jobRowDetail(const JobInfo &job);
// Those words, or nothing when the limit does not hold the job back.
QString jobHeldText(const JobInfo &job);
// The first line of a job row: the name, a space, "v" and the version; the
// name alone when the version is unknown.
QString jobRowTitle(const JobInfo &job);
// The detail of a model's progress block: the job's detail, else its status.
QString progressDetail(const JobInfo &job);

bool anyJobActive(const QList<JobInfo> &jobs);

// What a source tile says of a signed source: "Signed · key <fingerprint>"
// shown under its host, and the same in words for a screen reader; none for
// a source read unsigned.
struct SourceSignatureText
{
    QString shown;
    QString spoken;
};
std::optional<SourceSignatureText> sourceSignatureText(const SourceInfo &source);

} // namespace orvy
