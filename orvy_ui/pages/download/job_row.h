#pragma once

#include "core/api/records.h"
#include "core/pages/download_rules.h"

#include <QWidget>

class QHBoxLayout;
class QProgressBar;
class QPushButton;

namespace orvy {

class OrvyPill;
class OrvyText;

// One background job: its name and version, a pill with its state, exactly
// one button (cancel while active, else retry when allowed, else remove), a
// thin bar of how much is done, and under it the failure or the detail.
// Updated in place on every read of the list, so the focus stays on its
// button while the job moves on.
class JobRow : public QWidget
{
    Q_OBJECT
public:
    explicit JobRow(const JobInfo &job, QWidget *parent = nullptr);

    void setJob(const JobInfo &job);
    const JobInfo &job() const { return m_job; }

    OrvyText *titleText() const { return m_title; }
    OrvyPill *statePill() const { return m_pill; }
    QPushButton *actionButton() const { return m_button; }
    QProgressBar *bar() const { return m_bar; }
    OrvyText *detailText() const { return m_detail; }

Q_SIGNALS:
    void actionClicked(orvy::JobAction action, const QString &jobId);

private:
    void draw();
    void showPill();

    JobInfo m_job;
    QHBoxLayout *m_firstLine;
    OrvyText *m_title;
    OrvyPill *m_pill = nullptr;
    QString m_pillLabel;
    JobTone m_pillTone = JobTone::Accent;
    QPushButton *m_button;
    QProgressBar *m_bar;
    OrvyText *m_detail;
};

} // namespace orvy
