#include "core/shell_controller.h"

#include "core/api/api_exception.h"
#include "core/backend_starter.h"
#include "core/i18n.h"
#include "core/pages/failure_text.h"
#include "core/palette.h"
#include "core/teacher_gate.h"
#include "core/while_alive.h"

#include "common/launcher_look.h"

#include <QJsonObject>
#include <QPointer>

namespace orvy {

namespace {

// What the two start-up requests left behind. Only the first failure to
// arrive is kept; the other is dropped.
struct StartupOutcome
{
    std::optional<HealthInfo> health;
    std::optional<SettingsInfo> settings;
    std::optional<QString> failure;
};

QCoro::Task<> fetchHealth(OrvyApi *api, std::shared_ptr<StartupOutcome> outcome)
{
    try {
        outcome->health = co_await api->health();
    } catch (...) {
        if (!outcome->failure)
            outcome->failure = failureText(std::current_exception());
    }
}

QCoro::Task<> fetchSettings(OrvyApi *api, std::shared_ptr<StartupOutcome> outcome)
{
    try {
        outcome->settings = co_await api->settings();
    } catch (...) {
        if (!outcome->failure)
            outcome->failure = failureText(std::current_exception());
    }
}

// Both start-up requests in flight at once; the join waits for the two.
QCoro::Task<StartupOutcome> fetchStartup(OrvyApi *api)
{
    auto outcome = std::make_shared<StartupOutcome>();
    auto health = fetchHealth(api, outcome);
    auto settings = fetchSettings(api, outcome);
    co_await health;
    co_await settings;
    co_return *outcome;
}

} // namespace

ShellController::ShellController(int initialPage, std::unique_ptr<OneShotTimer> retryTimer,
                                 QObject *parent)
    : QObject(parent)
    , m_api(std::make_unique<OrvyApi>(OrvyApi::defaultBaseUrl()))
    , m_retryTimer(retryTimer ? std::move(retryTimer) : std::make_unique<QtOneShotTimer>())
    , m_teacherGate(new TeacherGate(*m_api, this))
    , m_pageIndex(initialPage)
{
    m_api->setLockedHandler([gate = QPointer<TeacherGate>(m_teacherGate)](QString reason) {
        return TeacherGate::open(gate, std::move(reason));
    });
}

ShellController::~ShellController() = default;

void ShellController::goTo(int index)
{
    if (index == m_pageIndex)
        return;
    m_pageIndex = index;
    Q_EMIT changed();
}

void ShellController::setBackendStarter(std::unique_ptr<BackendStarter> starter)
{
    m_backendStarter = std::move(starter);
    // A request may outlive the controller; the handler then does nothing.
    m_api->setGoneHandler([self = QPointer<ShellController>(this)] {
        if (self)
            self->bringBackendBack();
    });
}

// The backend went away after start-up: most often it was the one another
// launcher window started and that window has been closed. Pages keep their
// own failures and retry buttons; this only sees to it that a backend is there
// again (ours, started now) and that the client knows its address and token,
// so the next request, or the user's retry, reaches it.
QCoro::Task<> ShellController::bringBackendBack()
{
    if (m_bringingBackendBack || !m_settings)
        co_return; // already at it, or start-up has not finished and does this itself
    m_bringingBackendBack = true;
    auto starting = whileAlive(this, startBackendIfNeeded());
    if (!co_await starting)
        co_return;
    m_bringingBackendBack = false;
    followLibrary(); // the old one's wait ended with it
}

// One request at a time that the backend answers only once its library has
// changed: the launcher hears of an install or a deletion made anywhere the
// moment it happens, and nothing wakes while nothing changes (no polling).
// Ends on a failure, or on a reply that did not wait (a backend that cannot
// hold one); the next start-up or return of the backend follows again.
QCoro::Task<> ShellController::followLibrary()
{
    if (m_followingLibrary)
        co_return;
    m_followingLibrary = true;
    OrvyApi *api = m_api.get();
    try {
        auto reading = whileAlive(this, api->libraryRevision());
        const auto first = co_await reading;
        if (!first)
            co_return; // the controller has gone
        int known = *first;
        while (true) {
            auto waiting = whileAlive(this, api->libraryRevisionAfter(known));
            const auto now = co_await waiting;
            if (!now)
                co_return;
            if (*now == known)
                break;
            known = *now;
            modelsChanged();
        }
    } catch (...) {
        // The backend went away or refused: its return starts the next one.
    }
    m_followingLibrary = false;
}

// Returns why the backend could not be started, when a start was tried and failed.
QCoro::Task<std::optional<QString>> ShellController::startBackendIfNeeded()
{
    if (!m_backendStarter)
        co_return std::nullopt;
    auto probe = whileAlive(this, m_backendStarter->isNeeded(m_api->baseUrl()));
    const std::optional<bool> needed = co_await probe;
    if (!needed || !*needed)
        co_return std::nullopt;
    auto start = whileAlive(this, m_backendStarter->start());
    const std::optional<std::optional<QString>> failure = co_await start;
    if (!failure)
        co_return std::nullopt;
    // Its address and token are in the endpoint file it has just written.
    m_api->rediscover();
    co_return *failure;
}

QCoro::Task<> ShellController::bootstrap()
{
    m_retryTimer->cancel();

    auto starting = whileAlive(this, startBackendIfNeeded());
    const std::optional<std::optional<QString>> started = co_await starting;
    if (!started)
        co_return;
    const std::optional<QString> &startFailure = *started;

    // Start-up's record takes its turn among the settings requests: a page
    // that reloads them meanwhile may have a newer one by the time it lands.
    const quint64 sent = ++m_settingsRequestsSent;
    auto fetching = whileAlive(this, fetchStartup(m_api.get()));
    const std::optional<StartupOutcome> outcome = co_await fetching;
    if (!outcome)
        co_return;

    if (outcome->health)
        m_health = outcome->health;
    if (outcome->settings && sent > m_settingsRequestAdopted) {
        m_settingsRequestAdopted = sent;
        m_settings = outcome->settings;
        ++m_settingsRevision;
        applySettings(*m_settings);
        applyUserTheme(); // not awaited: the colour arrives when it arrives
    }
    // Health alone failing still lets the pages show; settings are what matter.
    if (!outcome->failure || outcome->settings) {
        m_backendError.reset();
        m_retryAttempts = 0;
        followLibrary(); // not awaited: it runs as long as the backend answers
    } else {
        // "Connection refused" says less than why the backend would not start.
        m_backendError = startFailure
            ? T(QStringLiteral("common.backendStartFailed"), { *startFailure })
            : outcome->failure;
        scheduleRetry();
    }
    Q_EMIT changed();
}

void ShellController::setLookFile(QString file)
{
    m_lookFile = std::move(file);
}

QCoro::Task<bool> ShellController::applyDisplaySize(int percent)
{
    if (!m_applyDisplaySize)
        co_return false;
    auto applying = m_applyDisplaySize(percent);
    co_return co_await applying;
}

void ShellController::applySettings(const SettingsInfo &settings)
{
    I18n::setLanguage(settings.language);
    OrvyPalette::applyTheme(settings.theme);
    OrvyPalette::applyContrast(settings.contrast);
    if (m_lookFile.isEmpty())
        return;
    const LauncherLook look { settings.language, settings.theme, settings.contrast,
                              settings.uiScale };
    // Most records repeat what is remembered; the disk is touched only for a change.
    if (LauncherLook::read(m_lookFile) != look)
        look.write(m_lookFile);
}

QCoro::Task<> ShellController::applyUserTheme()
{
    try {
        auto reading = whileAlive(this, m_api->me());
        const std::optional<std::optional<QJsonObject>> user = co_await reading;
        if (!user || !*user)
            co_return;
        const QJsonValue colour = (*user)->value(QStringLiteral("theme_color"));
        if (colour.isString() && !colour.toString().isEmpty())
            OrvyPalette::apply(QStringLiteral("#") + colour.toString());
    } catch (...) {
        // No user, no colour, or no backend: the accent simply stays.
    }
}

void ShellController::scheduleRetry()
{
    if (m_retryAttempts >= kMaxRetries)
        return;
    const std::chrono::seconds pause(1 << m_retryAttempts); // 1, 2, 4, 8, 16
    ++m_retryAttempts;
    m_retryTimer->cancel();
    m_retryTimer->start(pause, [this] { onRetryTimer(); });
}

void ShellController::onRetryTimer()
{
    if (m_settings)
        return;
    // The backend may have come up on another port or with a new token.
    m_api->rediscover();
    bootstrap();
}

QCoro::Task<> ShellController::checkUpdate()
{
    if (m_updateBusy)
        co_return;
    setUpdateStatus(true, QString(), T(QStringLiteral("update.checking")), true, 0.0, QString());
    try {
        auto checking = whileAlive(this, m_api->checkUpdate());
        const std::optional<UpdateCheckInfo> info = co_await checking;
        if (!info)
            co_return;
        const QString message
            = info->message.isEmpty() ? T(QStringLiteral("update.done")) : info->message;
        setUpdateStatus(false, info->error.value_or(QString()), message, std::nullopt, 1.0,
                        info->launcherMessage.value_or(QString()));
        if (info->updatedModels > 0)
            modelsChanged();
    } catch (...) {
        setUpdateStatus(false, failureText(std::current_exception()),
                        T(QStringLiteral("update.offline")));
    }
}

void ShellController::setUpdateStatus(bool busy, const QString &error, const QString &message,
                                      std::optional<bool> visible, std::optional<double> progress,
                                      std::optional<QString> notice)
{
    if (visible)
        m_updateVisible = *visible;
    m_updateBusy = busy;
    if (progress)
        m_updateProgress = *progress;
    m_updateMessage = message;
    m_updateError = error;
    if (notice)
        m_updateNotice = *notice;
    Q_EMIT changed();
}

void ShellController::modelsChanged()
{
    ++m_modelsRevision;
    Q_EMIT changed();
}

void ShellController::adoptSettings(const SettingsInfo &settings)
{
    m_settings = settings;
    ++m_settingsRevision;
    m_backendError.reset();
    applySettings(settings);
}

QCoro::Task<> ShellController::reloadSettings()
{
    auto reading = awaitSettings(m_api->settings(), false);
    co_await reading;
}

QCoro::Task<bool> ShellController::saveSettings(SettingsPatch patch)
{
    return awaitSettings(m_api->saveSettings(patch), true);
}

// Reading and saving end alike: the reply replaces the settings, a failure
// only sets the error, and listeners hear of it either way. Replies need not
// come back in the order their requests went out (each may have a connection
// of its own): a read overtaken by the reply to a later request holds an older
// record, and is not taken over the newer one. A save's reply holds the record
// as the save left it; a read sent after the save may have been answered before
// the save was done, so only a later save's reply overrides it.
QCoro::Task<bool> ShellController::awaitSettings(QCoro::Task<SettingsInfo> request, bool save)
{
    const quint64 sent = ++m_settingsRequestsSent;
    bool taken = false;
    try {
        auto waiting = whileAlive(this, std::move(request));
        const std::optional<SettingsInfo> settings = co_await waiting;
        if (!settings)
            co_return false;
        if (sent > (save ? m_settingsSaveAdopted : m_settingsRequestAdopted)) {
            m_settingsRequestAdopted = qMax(m_settingsRequestAdopted, sent);
            if (save)
                m_settingsSaveAdopted = sent;
            adoptSettings(*settings);
        }
        taken = true;
    } catch (...) {
        m_backendError = failureText(std::current_exception());
    }
    Q_EMIT changed();
    co_return taken;
}

} // namespace orvy
