#pragma once

#include "core/api/records.h"
#include "core/pages/confirm_prompt.h"
#include "core/pages/page_body.h"
#include "core/shell_controller.h"

#include <QList>
#include <QObject>
#include <QString>

#include <memory>
#include <optional>

#include <qcoro/qcorotask.h>

namespace orvy {

// The model library's state: the installed models and what the page says about
// them, with the operations the page offers. Everything it does goes through
// the shell controller's backend client. Its owner (the page) destroying it is
// the page closing: every operation checks after each wait that it is still
// alive and otherwise drops its outcome.
class HomeState : public QObject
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
    bool loading() const { return m_loading; }
    const std::optional<QString> &error() const { return m_error; }
    const std::optional<QString> &notice() const { return m_notice; }
    int seenRevision() const { return m_seenRevision; }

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

    QCoro::Task<> load();
    QCoro::Task<> launch(QString id);
    QCoro::Task<> launchFirst();
    QCoro::Task<> openFolder(QString id);
    QCoro::Task<> deleteModel(QString id);
    QCoro::Task<> onControllerChanged();
    void goToDownload();
    void goToSettings();

Q_SIGNALS:
    void changed();

private:
    std::optional<ModelInfo> findModel(const QString &id) const;
    void setNotice(std::optional<QString> notice);

    ShellController *m_controller;
    std::unique_ptr<ConfirmPrompt> m_prompt;
    QList<ModelInfo> m_models;
    bool m_loading = true;
    std::optional<QString> m_error;
    std::optional<QString> m_notice;
    int m_seenRevision = 0;
    // Loads that have not ended; `loading` stays set until the last one has.
    int m_runningLoads = 0;
};

} // namespace orvy
