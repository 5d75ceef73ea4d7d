#pragma once

#include "core/api/records.h"

#include <QWidget>

#include <optional>

class QProgressBar;
class QPushButton;

namespace orvy {

class OrvyText;

// The right-hand end of a model row. While the model has an active job: a
// block 148 wide with the percentage, the job's detail (or its status) and a
// small cancel button, over a thin bar that runs without a value until
// anything is done. Otherwise a filled "Download" button, or an outlined
// "Reinstall" one for an installed model. Updated in place as the job moves,
// so the keyboard focus stays put; when the block and the button swap, the
// focus goes along to the one shown.
class DownloadAction : public QWidget
{
    Q_OBJECT
public:
    static constexpr int kBlockWidth = 148;

    explicit DownloadAction(const RemoteModelInfo &model, QWidget *parent = nullptr);

    void setJob(const std::optional<JobInfo> &job);
    const std::optional<JobInfo> &job() const { return m_job; }

    QPushButton *downloadButton() const { return m_download; }
    QWidget *progressBlock() const { return m_block; }
    OrvyText *percentText() const { return m_percent; }
    OrvyText *detailText() const { return m_detail; }
    QPushButton *cancelButton() const { return m_cancel; }
    QProgressBar *bar() const { return m_bar; }

Q_SIGNALS:
    void downloadClicked();
    void cancelClicked(const QString &jobId);

private:
    std::optional<JobInfo> m_job;
    QPushButton *m_download;
    QWidget *m_block;
    OrvyText *m_percent;
    OrvyText *m_detail;
    QPushButton *m_cancel;
    QProgressBar *m_bar;
};

} // namespace orvy
