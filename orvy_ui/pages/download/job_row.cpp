/*
 * Shows one job as a title, pill, button, progress bar and detail line, all derived from a stored
 * copy of the job. The constructor builds the widgets and setJob replaces the copy; both then go
 * through draw(), which writes new values into the existing widgets. The pill is the exception:
 * showPill() builds a new one when its label or tone changes.
 */
#include "pages/download/job_row.h"

#include "core/i18n.h"
#include "widgets/components/orvy_pill.h"
#include "widgets/components/orvy_text.h"
#include "widgets/orvy_buttons.h"
#include "widgets/orvy_progress.h"

#include <QHBoxLayout>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

#include <cmath>

namespace orvy {

namespace {

// QProgressBar counts in whole numbers, so progress is scaled to thousandths: a clamped value of
// 0.4375 gives 437.5, which lround turns into 438.
constexpr int kBarSteps = 1000;

OrvyColorRef toneColour(JobTone tone)
{
    switch (tone) {
    case JobTone::Ok:
        return &OrvyColors::ok;
    case JobTone::Danger:
        return &OrvyColors::danger;
    case JobTone::Accent:
        break;
    }
    return &OrvyColors::accent;
}

QString actionText(JobAction action)
{
    switch (action) {
    case JobAction::Cancel:
        return T(QStringLiteral("dl.cancel"));
    case JobAction::Retry:
        return T(QStringLiteral("dl.retry"));
    case JobAction::Remove:
        break;
    }
    return T(QStringLiteral("dl.removeTask"));
}

} // namespace

JobRow::JobRow(const JobInfo &job, QWidget *parent)
    : QWidget(parent)
    , m_job(job)
{
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(6);
    m_firstLine = new QHBoxLayout;
    m_firstLine->setSpacing(10);
    m_title
        = new OrvyText(QString(), OrvyTextLook { 13, QFont::DemiBold, 0, 1.4, &OrvyColors::ink },
                       OrvyText::Mode::Elide, this);
    m_firstLine->addWidget(m_title, 1, Qt::AlignVCenter);
    m_button = orvyButton(OrvyButtonRole::Text, QString(), QString(), this);
    m_firstLine->addWidget(m_button, 0, Qt::AlignVCenter);
    column->addLayout(m_firstLine);
    m_bar = new QProgressBar(this);
    m_bar->setTextVisible(false);
    m_bar->setRange(0, kBarSteps);
    orvySetProgressHeight(m_bar, 2);
    column->addWidget(m_bar);
    m_detail
        = new OrvyText(QString(), OrvyTextLook { 12, QFont::Normal, 0, 1.5, &OrvyColors::faint },
                       OrvyText::Mode::Wrap, this);
    column->addWidget(m_detail);

    // The lambda reads m_job when the click comes, so after setJob it sends the newer job's action
    // and id without a new connection. The button's text comes from the same jobRowAction rule,
    // which keeps the words and the action in step.
    connect(m_button, &QPushButton::clicked, this,
            [this] { Q_EMIT actionClicked(jobRowAction(m_job), m_job.id); });
    draw();
}

void JobRow::setJob(const JobInfo &job)
{
    // An unchanged job costs no redraw, which matters because the list is read again and again.
    if (job == m_job)
        return;
    m_job = job;
    draw();
}

void JobRow::draw()
{
    const JobInfo &job = m_job;
    const QString title = jobRowTitle(job);
    m_title->setText(title);
    showPill();
    const QString action = actionText(jobRowAction(job));
    m_button->setText(action);
    // Readers say the button's words, then which job it is about.
    m_button->setAccessibleDescription(title);
    // Always determinate: an empty bar says nothing is done yet.
    m_bar->setValue(int(std::lround(clampedProgress(job.progress) * kBarSteps)));
    m_bar->setAccessibleName(title);
    // An empty line keeps its height, so rows do not jump as details come
    // and go.
    m_detail->setText(jobRowDetail(job));
}

void JobRow::showPill()
{
    const QString label = jobStateLabel(m_job.state);
    const JobTone tone = jobStateTone(m_job.state);
    // The null test makes the first call build a pill even if the label and tone happen to equal
    // the members' starting values.
    if (m_pill && label == m_pillLabel && tone == m_pillTone)
        return;
    m_pillLabel = label;
    m_pillTone = tone;
    auto *pill = new OrvyPill(label, toneColour(tone), false, QString(), this);
    // deleteLater leaves the old pill alive until the event loop runs again, so it is hidden now
    // to keep two pills from showing side by side.
    if (m_pill) {
        m_pill->hide();
        m_pill->deleteLater();
    }
    m_pill = pill;
    // Index 1 lies between the title at 0 and the button. An old pill still waiting for deletion
    // is pushed to index 2, hidden, and leaves the layout when it is destroyed.
    m_firstLine->insertWidget(1, m_pill, 0, Qt::AlignVCenter);
}

} // namespace orvy
