#pragma once

#include "core/api/records.h"

#include <QList>
#include <QWidget>

#include <functional>
#include <optional>

class QVBoxLayout;

namespace orvy {

class RemoteModelRow;

// The models of the index shown, one row each in the index's order. Rows are
// built again only when the models change; the job poll only moves their
// download controls.
class RemoteModelList : public QWidget
{
    Q_OBJECT
public:
    using JobLookup = std::function<std::optional<JobInfo>(const QString &modelId)>;

    explicit RemoteModelList(QWidget *parent = nullptr);

    void setModels(const QList<RemoteModelInfo> &models);
    const QList<RemoteModelInfo> &models() const { return m_models; }
    // Each row shows the active job `activeJobFor` finds for its model.
    void showJobs(const JobLookup &activeJobFor);
    const QList<RemoteModelRow *> &rows() const { return m_rows; }

Q_SIGNALS:
    void downloadClicked(const QString &modelId);
    void cancelClicked(const QString &jobId);

private:
    QVBoxLayout *m_column;
    QList<RemoteModelInfo> m_models;
    QList<RemoteModelRow *> m_rows;
};

} // namespace orvy
