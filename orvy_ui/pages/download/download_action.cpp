/*
 * Shows a model's download button or, while it has a job, a progress block with a cancel button.
 * Both are built once in the constructor, and setJob then fills in the block and decides which of
 * the two is visible. Presses leave as signals; the widget changes only when setJob is called with
 * a different job.
 */
#include "pages/download/download_action.h"

#include "core/i18n.h"
#include "core/pages/download_rules.h"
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
// Steps of a tenth of a percent, so the bar can move between whole percentages.
constexpr int kBarSteps = 1000;
} // namespace

DownloadAction::DownloadAction(const RemoteModelInfo &model, QWidget *parent)
    : QWidget(parent)
{
    auto *stack = new QHBoxLayout(this);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(0);

    // The backend decides what downloading an installed model means; the
    // button only says which of the two it is.
    const QString label
        = T(model.installed ? QStringLiteral("dl.reinstall") : QStringLiteral("dl.download"));
    // Label and style are fixed here from model.installed and setJob leaves them alone, so a
    // change in that flag needs a new widget.
    m_download = orvyButton(model.installed ? OrvyButtonRole::Outlined : OrvyButtonRole::Filled,
                            label, QStringLiteral("download"), this);
    // Readers say the button's words, then which model it is about.
    m_download->setAccessibleDescription(model.name);
    stack->addWidget(m_download, 0, Qt::AlignVCenter);

    m_block = new QWidget(this);
    m_block->setFixedWidth(kBlockWidth);
    auto *block = new QVBoxLayout(m_block);
    block->setContentsMargins(0, 0, 0, 0);
    block->setSpacing(4);
    auto *line = new QHBoxLayout;
    line->setSpacing(6);
    m_percent
        = new OrvyText(QString(), OrvyTextLook { 13, QFont::DemiBold, 0, 1.4, &OrvyColors::accent },
                       OrvyText::Mode::SingleLine, m_block);
    m_detail
        = new OrvyText(QString(), OrvyTextLook { 11, QFont::Normal, 0, 1.4, &OrvyColors::faint },
                       OrvyText::Mode::Elide, m_block);
    m_detail->setAlignment(Qt::AlignRight);
    m_cancel = orvyButton(OrvyButtonRole::Text, T(QStringLiteral("dl.cancel")), QString(), m_block);
    m_cancel->setAccessibleDescription(model.name);
    line->addWidget(m_percent, 0, Qt::AlignVCenter);
    line->addWidget(m_detail, 1, Qt::AlignVCenter);
    // Takes the room only while the detail is left out.
    line->addStretch(0);
    line->addWidget(m_cancel, 0, Qt::AlignVCenter);
    block->addLayout(line);
    m_bar = new QProgressBar(m_block);
    m_bar->setTextVisible(false);
    m_bar->setAccessibleName(model.name);
    orvySetProgressHeight(m_bar, 2);
    block->addWidget(m_bar);
    stack->addWidget(m_block, 0, Qt::AlignVCenter);
    // Matches the empty m_job at the start. setJob(nullopt) on a new widget returns early, so it
    // would not hide the block.
    m_block->hide();

    connect(m_download, &QPushButton::clicked, this, &DownloadAction::downloadClicked);
    connect(m_cancel, &QPushButton::clicked, this, [this] {
        // The id is read at the time of the click, so it is that of the latest job set.
        if (m_job)
            Q_EMIT cancelClicked(m_job->id);
    });
}

void DownloadAction::setJob(const std::optional<JobInfo> &job)
{
    if (job == m_job)
        return;
    const bool wasActive = m_job.has_value();
    m_job = job;
    if (job) {
        m_percent->setText(QString::number(progressPercent(job->progress)) + QLatin1Char('%'));
        const QString detail = progressDetail(*job);
        m_detail->setText(detail);
        m_detail->setVisible(!detail.isEmpty());
        if (progressIsIndeterminate(job->progress)) {
            // A range of 0 to 0 puts QProgressBar in its busy state; the other branch sets the
            // full range again to leave it.
            m_bar->setRange(0, 0);
        } else {
            m_bar->setRange(0, kBarSteps);
            // Rounded to the nearest step: a clamped progress of 0.4256 becomes 426, where plain
            // truncation would give 425.
            m_bar->setValue(int(std::lround(clampedProgress(job->progress) * kBarSteps)));
        }
    }
    // From here on only a change between job and no job matters; a mere progress update ends here
    // and leaves visibility and focus untouched.
    if (wasActive == job.has_value())
        return;
    // Asked before the swap, because Qt takes the focus away from a widget when it is hidden.
    const bool focused = m_download->hasFocus() || m_cancel->hasFocus();
    m_download->setVisible(!job);
    m_block->setVisible(job.has_value());
    if (focused)
        (job ? m_cancel : m_download)->setFocus(Qt::OtherFocusReason);
}

} // namespace orvy
