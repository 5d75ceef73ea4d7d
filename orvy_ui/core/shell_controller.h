#pragma once

#include "core/api/api_client.h"
#include "core/api/records.h"
#include "core/one_shot_timer.h"

#include <QObject>
#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <utility>

#include <qcoro/qcorotask.h>

namespace orvy {

class BackendStarter;
class TeacherGate;

// The application's one observable state: it owns the backend client, brings
// the application up (health and settings, then language, theme and the user's
// colour), retries with growing pauses while the backend is away, remembers the
// page shown, runs the update check behind the update bar, keeps the current
// settings for the pages and follows the backend's model library (a change
// made anywhere counts as modelsChanged()). Every change that a screen draws
// emits changed().
class ShellController : public QObject
{
    Q_OBJECT
public:
    static constexpr int kMaxRetries = 5;

    // `initialPage` is the sidebar index shown first; `retryTimer` defaults to
    // a real timer and is only replaced by tests.
    explicit ShellController(int initialPage = 0, std::unique_ptr<OneShotTimer> retryTimer = {},
                             QObject *parent = nullptr);
    ~ShellController() override;

    OrvyApi &api() { return *m_api; }
    const OrvyApi &api() const { return *m_api; }
    // Where a request the teacher lock refused asks for the PIN.
    TeacherGate &teacherGate() const { return *m_teacherGate; }

    // The lesson to present as soon as the lessons page opens (the host's
    // --lesson); taken once.
    void setStartLesson(const QString &lessonId) { m_startLesson = lessonId; }
    QString takeStartLesson() { return std::exchange(m_startLesson, QString()); }

    int pageIndex() const { return m_pageIndex; }
    const std::optional<SettingsInfo> &settings() const { return m_settings; }
    // Moves on each time a settings record is stored, even one equal to the
    // last: records are told apart by this, not by their contents, so a page
    // that copies values from a record knows when a new one has come.
    int settingsRevision() const { return m_settingsRevision; }
    const std::optional<HealthInfo> &health() const { return m_health; }
    const std::optional<QString> &backendError() const { return m_backendError; }
    bool updateVisible() const { return m_updateVisible; }
    bool updateBusy() const { return m_updateBusy; }
    double updateProgress() const { return m_updateProgress; }
    QString updateMessage() const { return m_updateMessage; }
    QString updateError() const { return m_updateError; }
    QString updateNotice() const { return m_updateNotice; }
    int modelsRevision() const { return m_modelsRevision; }
    int retryAttempts() const { return m_retryAttempts; }
    bool followingLibrary() const { return m_followingLibrary; }
    bool retryPending() const { return m_retryTimer->isActive(); }

    // Lets start-up start the local backend when none is found (the launcher
    // opened on its own). Without one, start-up only ever connects.
    void setBackendStarter(std::unique_ptr<BackendStarter> starter);
    BackendStarter *backendStarter() const { return m_backendStarter.get(); }

    // Where the look of each applied settings record is remembered
    // (common/launcher_look.h), for the next start and for the time the
    // backend is down. Without one, nothing is remembered.
    void setLookFile(QString file);
    QString lookFile() const { return m_lookFile; }

    // Makes a display size (percent) take effect at once: the host makes its
    // windows again at Qt's new scale. True when it did; without an applier (no
    // host that can), a new size waits for the next start.
    using DisplaySizeApplier = std::function<QCoro::Task<bool>(int percent)>;
    void setDisplaySizeApplier(DisplaySizeApplier apply) { m_applyDisplaySize = std::move(apply); }
    QCoro::Task<bool> applyDisplaySize(int percent);

    void goTo(int index);
    QCoro::Task<> bootstrap();
    QCoro::Task<> checkUpdate();
    void setUpdateStatus(bool busy, const QString &error, const QString &message,
                         std::optional<bool> visible = std::nullopt,
                         std::optional<double> progress = std::nullopt,
                         std::optional<QString> notice = std::nullopt);
    void modelsChanged();
    QCoro::Task<> reloadSettings();
    // True when the backend took the patch; on a failure backendError() says
    // why and the settings stay as they were.
    QCoro::Task<bool> saveSettings(SettingsPatch patch);

Q_SIGNALS:
    void changed();

private:
    void applySettings(const SettingsInfo &settings);
    QCoro::Task<> applyUserTheme();
    void scheduleRetry();
    void onRetryTimer();
    void adoptSettings(const SettingsInfo &settings);
    QCoro::Task<bool> awaitSettings(QCoro::Task<SettingsInfo> request, bool save);
    QCoro::Task<std::optional<QString>> startBackendIfNeeded();
    QCoro::Task<> bringBackendBack();
    QCoro::Task<> followLibrary();

    std::unique_ptr<OrvyApi> m_api;
    std::unique_ptr<OneShotTimer> m_retryTimer;
    std::unique_ptr<BackendStarter> m_backendStarter;
    TeacherGate *m_teacherGate;
    QString m_startLesson;
    int m_pageIndex = 0;
    std::optional<SettingsInfo> m_settings;
    int m_settingsRevision = 0;
    // Settings reads and saves counted as they are sent, and the numbers of
    // the latest request and of the latest save whose record was taken.
    quint64 m_settingsRequestsSent = 0;
    quint64 m_settingsRequestAdopted = 0;
    quint64 m_settingsSaveAdopted = 0;
    std::optional<HealthInfo> m_health;
    std::optional<QString> m_backendError;
    bool m_updateVisible = false;
    bool m_updateBusy = false;
    double m_updateProgress = 0;
    QString m_updateMessage;
    QString m_updateError;
    QString m_updateNotice;
    int m_modelsRevision = 0;
    int m_retryAttempts = 0;
    bool m_bringingBackendBack = false;
    bool m_followingLibrary = false;
    QString m_lookFile;
    DisplaySizeApplier m_applyDisplaySize;
};

} // namespace orvy
