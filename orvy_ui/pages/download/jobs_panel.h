#pragma once

#include "core/api/records.h"
#include "core/pages/download_rules.h"

#include <QList>
#include <QWidget>

class QPushButton;
class QVBoxLayout;

namespace orvy {

class JobRow;
class OrvyHint;

// The background jobs card that closes the model column: the title with the
// clear-finished button, then the hint when there are no jobs, else one row
// per job in the backend's order. While the set of jobs stays the same the
// rows are updated in place; when it changes they are built again and the
// focus returns to the button of the job that had it.
class JobsPanel : public QWidget
{
    Q_OBJECT
public:
    explicit JobsPanel(QWidget *parent = nullptr);

    void setJobs(const QList<JobInfo> &jobs);
    const QList<JobRow *> &rows() const { return m_rows; }
    QPushButton *clearButton() const { return m_clear; }
    OrvyHint *emptyHint() const { return m_empty; }

Q_SIGNALS:
    void jobActionRequested(orvy::JobAction action, const QString &jobId);
    void clearFinishedClicked();

private:
    QPushButton *m_clear;
    OrvyHint *m_empty;
    QWidget *m_rowBox;
    QVBoxLayout *m_rowColumn;
    QList<JobRow *> m_rows;
};

} // namespace orvy
