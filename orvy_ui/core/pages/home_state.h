#pragma once

#include "core/api/records.h"
#include "core/pages/confirm_prompt.h"
#include "core/pages/page_body.h"
#include "core/pages/page_state.h"
#include "core/pages/read_tracker.h"

#include <QList>
#include <QString>

#include <memory>
#include <optional>

#include <qcoro/qcorotask.h>

namespace orvy {

// The model library's state: the installed models and what the page says about
// them, with the operations the page offers. Everything it does goes through
// the shell controller's backend client; an outcome that arrives after the
// page has closed is dropped.
//
// The list is never older than the backend's library while the page is on
// show: the backend counts every change of its library (an install, a
// re-install, a deletion, whoever asked for it), each load notes the count it
// read before the list, and the page compares that count with the backend's
// when it is shown, loading again when they differ. While it stays shown, the
// shell controller hears of every change as it happens (modelsChanged), so
// the page asks nothing and no timer runs.
class HomeState : public PageState
{
    Q_OBJECT
public:
    static constexpr int kDownloadPage = 2;
    static constexpr int kSettingsPage = 3;

    // The controller outlives the state; `prompt` asks before a model is
    // deleted.
    HomeState(ShellController *controller, std::unique_ptr<ConfirmPrompt> prompt,
              QObject *parent = nullptr);
    ~HomeState() override;

    const QList<ModelInfo> &models() const { return m_models; }
    bool loading() const { return m_loads.loading(); }
    const std::optional<QString> &error() const { return m_error; }
    int seenRevision() const { return m_seenRevision; }
    // The backend's library revision read before the list shown; none before
    // a load has read one.
    std::optional<int> shownLibraryRevision() const { return m_shownLibraryRevision; }

    // What the body shows, the first case that applies.
    PageBody body() const;
    // The hero's figures, read from the controller's settings each time; 0
    // while no settings are known.
    int enabledSourceCount() const;
    int memoryBudgetMb() const;
    // The hero's launch button starts the first model.
    bool canLaunchFirst() const { return !m_models.isEmpty(); }
    // The address of a model's cover picture.
    QString coverUrl(const ModelInfo &model) const;

    // The page has opened: follow the controller's changes from now on, take
    // its models revision as seen and load the list (not waited for).
    void open();
    // The page has come on show: check the library at once.
    void pageShown();

    QCoro::Task<> load();
    // Loads again when the backend's library revision differs from the one
    // read with the list shown. A failed read changes nothing.
    QCoro::Task<> checkLibrary();
    QCoro::Task<> launch(QString id);
    // Presenting: the model full screen on the screen a presentation goes to
    // (core/presentation_screen.h), given the screen the window is on.
    QCoro::Task<> present(QString id, QString windowScreen);
    QCoro::Task<> launchFirst();
    // The button beside a failed start: try again, reinstall the model from
    // the first source that offers it, or go to the download page.
    QCoro::Task<> takeNextStep();
    QCoro::Task<> reinstall(QString id);
    QCoro::Task<> openFolder(QString id);
    QCoro::Task<> deleteModel(QString id);
    QCoro::Task<> onControllerChanged();
    void goToDownload();
    void goToSettings();

private:
    std::optional<ModelInfo> findModel(const QString &id) const;
    QCoro::Task<> startModel(QString id, std::optional<QString> presentOn);
    QCoro::Task<> checkAndRearm();

    std::unique_ptr<ConfirmPrompt> m_prompt;
    QList<ModelInfo> m_models;
    ReadTracker m_loads;
    std::optional<QString> m_error;
    int m_seenRevision = 0;
    std::optional<int> m_shownLibraryRevision;
    bool m_shown = false;
    // The last start asked for, which a retry repeats.
    QString m_startedId;
    std::optional<QString> m_startedOn;
};

} // namespace orvy
