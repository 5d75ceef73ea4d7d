/*
 * Turns a list of models into a column of rows and passes the rows' clicks upwards. setModels
 * replaces all rows when the list differs, and showJobs sets the job on the rows that exist at
 * that moment. Rows just built have been given no job, so showJobs must follow a rebuild.
 */
#include "pages/download/remote_model_list.h"

#include "pages/download/remote_model_row.h"

#include <QVBoxLayout>

namespace orvy {

RemoteModelList::RemoteModelList(QWidget *parent)
    : QWidget(parent)
{
    m_column = new QVBoxLayout(this);
    m_column->setContentsMargins(0, 0, 0, 0);
    m_column->setSpacing(10);
}

void RemoteModelList::setModels(const QList<RemoteModelInfo> &models)
{
    if (models == m_models)
        return;
    m_models = models;
    for (RemoteModelRow *row : std::as_const(m_rows)) {
        row->hide();
        row->deleteLater();
    }
    m_rows.clear();
    for (const RemoteModelInfo &model : models) {
        auto *row = new RemoteModelRow(model, this);
        connect(row, &RemoteModelRow::downloadClicked, this, &RemoteModelList::downloadClicked);
        connect(row, &RemoteModelRow::cancelClicked, this, &RemoteModelList::cancelClicked);
        m_column->addWidget(row);
        m_rows << row;
    }
}

void RemoteModelList::showJobs(const JobLookup &activeJobFor)
{
    // An empty result is handed on too, so a row learns that its job is gone. The lookup must hold
    // a callable, as calling an empty std::function throws.
    for (RemoteModelRow *row : std::as_const(m_rows))
        row->setJob(activeJobFor(row->modelId()));
}

} // namespace orvy
