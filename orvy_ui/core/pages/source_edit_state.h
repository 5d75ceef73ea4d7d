#pragma once

#include "core/api/records.h"
#include "core/pages/confirm_prompt.h"
#include "core/pages/page_state.h"
#include "core/pages/source_prompts.h"

#include <QList>
#include <QString>

#include <memory>

#include <qcoro/qcorotask.h>

namespace orvy {

// What the download page changes about its sources and what it carries away:
// a folder (a USB stick) added as a source, a source removed after a
// confirmation, and installed models copied into a folder as a model source,
// as background jobs beside the downloads. The page's source list and job
// list belong to DownloadState; this state tells it what changed through its
// signals. Failures show as the notice.
class SourceEditState : public PageState
{
    Q_OBJECT
public:
    struct Prompts
    {
        std::unique_ptr<ConfirmPrompt> confirm;
        std::unique_ptr<FolderPrompt> folder;
        std::unique_ptr<ModelPickPrompt> models;
    };

    // The controller outlives the state.
    SourceEditState(ShellController *controller, Prompts prompts, QObject *parent = nullptr);
    ~SourceEditState() override;

    // Every source but the one the backend carries itself.
    static bool isRemovable(const SourceInfo &source);
    // A request is on its way (or a question is open): the buttons wait.
    bool busy() const { return m_busy; }

    QCoro::Task<> addFolder();
    QCoro::Task<> removeSource(SourceInfo source);
    // Asks which installed models and which folder, then starts the copies.
    QCoro::Task<> exportModels();

Q_SIGNALS:
    void sourceAdded(const QString &id);
    void sourceRemoved(const QString &id);
    void jobsStarted(const QList<JobInfo> &jobs);

private:
    QCoro::Task<> addFolderNow();
    QCoro::Task<> removeNow(SourceInfo source);
    QCoro::Task<> exportNow();
    // One operation at a time: begin() sets busy() (false when one already
    // runs, and the new one is dropped), finish() clears it once `operation`
    // is over.
    bool begin();
    QCoro::Task<> finish(QCoro::Task<> operation);
    static QCoro::Task<> nothing();

    Prompts m_prompts;
    bool m_busy = false;
};

} // namespace orvy
