/*
 * Keeps a column of job rows in step with the list it is given, and forwards clicks from the rows
 * and the clear button as signals. setJobs passes new data to the existing rows when the ids match
 * by position, and otherwise replaces all rows. Either way m_rows ends up matching the list index
 * for index, which the next comparison relies on.
 */
#include "pages/download/jobs_panel.h"
#include "pages/common/card_frame.h"

#include "core/i18n.h"
#include "pages/download/job_row.h"
#include "widgets/components/orvy_hint.h"
#include "widgets/components/orvy_section_title.h"
#include "widgets/orvy_buttons.h"

#include <QPushButton>
#include <QVBoxLayout>

#include <optional>

namespace orvy {

JobsPanel::JobsPanel(QWidget *parent)
    : QWidget(parent)
{
    auto *column = new QVBoxLayout;
    column->setSpacing(12);
    m_clear = orvyButton(OrvyButtonRole::Text, T(QStringLiteral("dl.clearDone")));
    column->addWidget(
        new OrvySectionTitle(T(QStringLiteral("dl.background")), std::nullopt, m_clear));
    m_empty = new OrvyHint(T(QStringLiteral("dl.bgEmpty")));
    column->addWidget(m_empty);
    m_rowBox = new QWidget;
    m_rowColumn = new QVBoxLayout(m_rowBox);
    m_rowColumn->setContentsMargins(0, 0, 0, 0);
    m_rowColumn->setSpacing(16);
    column->addWidget(m_rowBox);
    m_rowBox->hide();

    frameInCard(this, column, CardPadding::kJobsPanel);
    connect(m_clear, &QPushButton::clicked, this, &JobsPanel::clearFinishedClicked);
}

void JobsPanel::setJobs(const QList<JobInfo> &jobs)
{
    m_empty->setVisible(jobs.isEmpty());
    m_rowBox->setVisible(!jobs.isEmpty());

    // Order counts as well as content: rows a, b against jobs b, a differ at index 0 and lead to a
    // rebuild. Comparing sizes first keeps m_rows[i] within range.
    bool sameJobs = jobs.size() == m_rows.size();
    for (int i = 0; sameJobs && i < jobs.size(); ++i)
        sameJobs = m_rows[i]->job().id == jobs[i].id;
    if (sameJobs) {
        for (int i = 0; i < jobs.size(); ++i)
            m_rows[i]->setJob(jobs[i]);
        return;
    }

    // The focus has to be noted before hide(), since a hidden widget loses it. The job's id is
    // kept rather than the row, because the row is about to go; if that job is no longer listed,
    // no new button takes the focus.
    std::optional<QString> focusedJob;
    for (JobRow *row : std::as_const(m_rows)) {
        if (row->actionButton()->hasFocus())
            focusedJob = row->job().id;
        row->hide();
        row->deleteLater();
    }
    m_rows.clear();
    for (const JobInfo &job : jobs) {
        auto *row = new JobRow(job, m_rowBox);
        connect(row, &JobRow::actionClicked, this, &JobsPanel::jobActionRequested);
        m_rowColumn->addWidget(row);
        m_rows << row;
        if (focusedJob && job.id == *focusedJob)
            row->actionButton()->setFocus(Qt::OtherFocusReason);
    }
}

} // namespace orvy
