#include "core/pages/settings_state.h"

#include "core/i18n.h"
#include "core/pages/failure_text.h"

#include <QPointer>

namespace orvy {

SettingsState::SettingsState(ShellController *controller, QObject *parent)
    : QObject(parent)
    , m_controller(controller)
{
}

PageBody SettingsState::body() const
{
    return m_controller->settings() ? PageBody::Content : PageBody::Loading;
}

const SettingsInfo &SettingsState::record() const
{
    return *m_controller->settings();
}

QList<SettingsState::LanguageChoice> SettingsState::languageChoices() const
{
    QList<LanguageChoice> choices { { QString::fromLatin1(kAutoLanguage),
                                      T(QStringLiteral("set.language.auto")) } };
    if (m_controller->settings()) {
        for (const LanguageInfo &language : m_controller->settings()->languages)
            choices.append({ language.code, language.label });
    }
    return choices;
}

int SettingsState::selectedLanguage() const
{
    const QList<LanguageChoice> choices = languageChoices();
    for (int i = 0; i < choices.size(); ++i) {
        if (choices[i].value == m_shownLanguage)
            return i;
    }
    return 0;
}

QString SettingsState::fpsText() const
{
    return QString::number(m_shownRenderFps);
}

QString SettingsState::memoryText() const
{
    return QString::number(SteppedRange::rounded(m_shownMemoryMb)) + QStringLiteral(" MB");
}

QString SettingsState::memoryUsageText() const
{
    const QString usage
        = m_controller->settings() ? m_controller->settings()->memoryUsageText : QString();
    return T(QStringLiteral("set.memory.current")) + QStringLiteral(": ") + usage;
}

QString SettingsState::apiBaseUrl() const
{
    return m_controller->api().baseUrl();
}

SettingsState::HostLine SettingsState::hostLine() const
{
    const auto &health = m_controller->health();
    if (!health)
        return { QStringLiteral("—"), HostLine::Tone::Muted };
    if (health->uiAvailable)
        return { T(QStringLiteral("set.backend.uiOk")), HostLine::Tone::Ok };
    QString text = T(QStringLiteral("set.backend.uiBad"));
    // An empty reason says nothing; the separator would dangle.
    if (health->uiError && !health->uiError->isEmpty())
        text += QStringLiteral(" · ") + *health->uiError;
    return { text, HostLine::Tone::Danger };
}

void SettingsState::open()
{
    syncFromController();
    m_drawnHost = hostLine();
    connect(m_controller, &ShellController::changed, this, &SettingsState::onControllerChanged);
    Q_EMIT changed();
    m_controller->reloadSettings(); // not awaited: the page follows the controller
}

bool SettingsState::syncFromController()
{
    const auto &record = m_controller->settings();
    if (!record || m_syncedRevision == m_controller->settingsRevision())
        return false;
    m_syncedRevision = m_controller->settingsRevision();
    m_shownMemoryMb = double(record->memoryMb);
    m_shownMemoryAuto = record->memoryAuto;
    m_shownRenderFps = record->renderFps;
    m_shownAutoUpdate = record->autoUpdateOnStartup;
    m_shownLanguage = record->language;
    m_shownThemeMode = OrvyPalette::parseMode(record->theme);
    return true;
}

void SettingsState::onControllerChanged()
{
    // The controller speaks of every change (the update bar's progress too);
    // the page only redraws for a new record or a new health state.
    const bool newRecord = syncFromController();
    const HostLine host = hostLine();
    const bool newHost = host.text != m_drawnHost.text || host.tone != m_drawnHost.tone;
    m_drawnHost = host;
    if (newRecord || newHost)
        Q_EMIT changed();
}

QCoro::Task<> SettingsState::pickLanguage(QString value)
{
    if (value.isEmpty())
        co_return;
    m_shownLanguage = value;
    Q_EMIT changed();
    SettingsPatch patch;
    patch.language = value;
    auto saving = save(patch, nullptr);
    co_await saving;
}

void SettingsState::dragRenderFps(double value)
{
    const int fps = SteppedRange::rounded(value);
    if (fps == m_shownRenderFps)
        return;
    m_shownRenderFps = fps;
    Q_EMIT changed();
}

QCoro::Task<> SettingsState::releaseRenderFps(double value)
{
    // The shown value already follows a drag; a change from the keyboard has
    // no drag before it.
    dragRenderFps(value);
    SettingsPatch patch;
    patch.renderFps = SteppedRange::rounded(value);
    auto saving = save(patch, "common.applied");
    co_await saving;
}

QCoro::Task<> SettingsState::pickTheme(OrvyThemeMode mode)
{
    m_shownThemeMode = mode;
    Q_EMIT changed();
    SettingsPatch patch;
    patch.theme = themeWord(mode);
    // The request leaves before the look changes: a flip between dark and
    // light builds a new shell at once, whose start-up reads the settings, and
    // those reads must reach the backend after this write.
    auto saving = save(patch, "common.applied");
    OrvyPalette::setMode(mode);
    co_await saving;
}

QCoro::Task<> SettingsState::setMemoryAuto(bool on)
{
    m_shownMemoryAuto = on;
    Q_EMIT changed();
    SettingsPatch patch;
    patch.memoryAuto = on;
    auto saving = save(patch, nullptr);
    co_await saving;
}

void SettingsState::dragMemory(double value)
{
    // The slider cannot move while the budget is automatic.
    if (m_shownMemoryAuto || value == m_shownMemoryMb)
        return;
    m_shownMemoryMb = value;
    Q_EMIT changed();
}

QCoro::Task<> SettingsState::releaseMemory(double value)
{
    if (m_shownMemoryAuto)
        co_return;
    dragMemory(value);
    SettingsPatch patch;
    patch.memoryMb = SteppedRange::rounded(value);
    auto saving = save(patch, "common.applied");
    co_await saving;
}

QCoro::Task<> SettingsState::setAutoUpdate(bool on)
{
    m_shownAutoUpdate = on;
    Q_EMIT changed();
    SettingsPatch patch;
    patch.autoUpdateOnStartup = on;
    auto saving = save(patch, nullptr);
    co_await saving;
}

QCoro::Task<> SettingsState::openModelFolder()
{
    if (!m_controller->settings())
        co_return;
    QPointer<SettingsState> self(this);
    const QString folder = m_controller->settings()->modelRoot;
    try {
        auto request = m_controller->api().openFolder(folder);
        co_await request;
    } catch (...) {
        const QString text = failureText(std::current_exception());
        if (self)
            self->setNotice(text, true);
    }
}

QCoro::Task<> SettingsState::clearCache()
{
    QPointer<SettingsState> self(this);
    // The forced update check is what clears the source caches.
    auto checking = m_controller->checkUpdate();
    co_await checking;
    if (!self)
        co_return;
    setNotice(T(QStringLiteral("set.cacheCleared")));
}

QCoro::Task<> SettingsState::checkNow()
{
    auto checking = m_controller->checkUpdate();
    co_await checking;
}

QString SettingsState::themeWord(OrvyThemeMode mode)
{
    switch (mode) {
    case OrvyThemeMode::Dark:
        return QStringLiteral("dark");
    case OrvyThemeMode::Light:
        return QStringLiteral("light");
    case OrvyThemeMode::System:
        return QStringLiteral("system");
    }
    return QStringLiteral("dark");
}

QCoro::Task<> SettingsState::save(SettingsPatch patch, const char *noticeKey)
{
    QPointer<SettingsState> self(this);
    // The controller holds a failure's text itself and reports nothing back.
    auto saving = m_controller->saveSettings(patch);
    co_await saving;
    if (!self || !noticeKey)
        co_return;
    setNotice(T(QString::fromLatin1(noticeKey)));
}

void SettingsState::setNotice(const QString &notice, bool failure)
{
    m_notice = notice;
    m_noticeIsFailure = failure;
    Q_EMIT changed();
}

} // namespace orvy
