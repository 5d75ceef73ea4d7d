#include "core/pages/settings_state.h"

#include "core/i18n.h"

#include "common/launcher_look.h"

namespace orvy {

SettingsState::SettingsState(ShellController *controller, QObject *parent)
    : PageState(controller, parent)
{
}

PageBody SettingsState::body() const
{
    return controller()->settings() ? PageBody::Content : PageBody::Loading;
}

const SettingsInfo &SettingsState::record() const
{
    return *controller()->settings();
}

QList<SettingsState::LanguageChoice> SettingsState::languageChoices() const
{
    QList<LanguageChoice> choices { { QString::fromLatin1(kAutoLanguage),
                                      T(QStringLiteral("set.language.auto")) } };
    if (controller()->settings()) {
        for (const LanguageInfo &language : controller()->settings()->languages)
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
        = controller()->settings() ? controller()->settings()->memoryUsageText : QString();
    return T(QStringLiteral("set.memory.current")) + QStringLiteral(": ") + usage;
}

QString SettingsState::apiBaseUrl() const
{
    return api().baseUrl();
}

SettingsState::HostLine SettingsState::hostLine() const
{
    const auto &health = controller()->health();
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
    connect(controller(), &ShellController::changed, this, &SettingsState::onControllerChanged);
    Q_EMIT changed();
    controller()->reloadSettings(); // not awaited: the page follows the controller
}

bool SettingsState::syncFromController()
{
    const auto &record = controller()->settings();
    if (!record || m_syncedRevision == controller()->settingsRevision())
        return false;
    m_syncedRevision = controller()->settingsRevision();
    copyFromRecord(*record);
    return true;
}

void SettingsState::copyFromRecord(const SettingsInfo &record)
{
    m_shownMemoryMb = double(record.memoryMb);
    m_shownMemoryAuto = record.memoryAuto;
    m_shownRenderFps = record.renderFps;
    m_shownAutoUpdate = record.autoUpdateOnStartup;
    m_shownDownloadLimited = record.downloadLimitKBps > 0;
    if (m_shownDownloadLimited)
        m_shownDownloadLimitKBps = record.downloadLimitKBps;
    m_shownLanguage = record.language;
    m_shownThemeMode = OrvyPalette::parseMode(record.theme);
    m_shownContrast = OrvyPalette::parseContrast(record.contrast);
    m_shownUiScale = record.uiScale;
}

template<typename Shown, typename Sent>
QCoro::Task<> SettingsState::saveOne(Shown SettingsState::*field, Shown shown,
                                     std::optional<Sent> SettingsPatch::*key, Sent sent,
                                     const char *appliedKey)
{
    this->*field = shown;
    Q_EMIT changed();
    SettingsPatch patch;
    patch.*key = sent;
    // The controller holds a failure's text itself and only says whether the
    // backend took the patch.
    auto saveSettingsWait = run(controller()->saveSettings(patch));
    const auto taken = co_await saveSettingsWait;
    if (!taken)
        co_return;
    if (!*taken) {
        // What the backend did not take is not in force: the control goes
        // back to what is stored, and the notice says why.
        if (const auto &record = controller()->settings())
            copyFromRecord(*record);
        setFailureNotice(controller()->backendError().value_or(QString()));
    } else if (appliedKey) {
        setNotice(T(QString::fromLatin1(appliedKey)));
    }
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
    auto saving = saveOne(&SettingsState::m_shownLanguage, value, &SettingsPatch::language, value);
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
    // A change from the keyboard has no drag before it, so the value is shown
    // here too.
    const int fps = SteppedRange::rounded(value);
    auto saving = saveOne(&SettingsState::m_shownRenderFps, fps, &SettingsPatch::renderFps, fps,
                          "common.applied");
    co_await saving;
}

QCoro::Task<> SettingsState::pickTheme(OrvyThemeMode mode)
{
    // The request leaves before the look changes: a flip between dark and
    // light builds a new shell at once, whose start-up reads the settings, and
    // those reads must reach the backend after this write.
    auto saving = saveOne(&SettingsState::m_shownThemeMode, mode, &SettingsPatch::theme,
                          themeWord(mode), "common.applied");
    OrvyPalette::setMode(mode);
    // A change the backend did not take is not in force: the look goes back
    // with the control.
    auto savingWait = run(std::move(saving));
    if (co_await savingWait && OrvyPalette::mode() != m_shownThemeMode)
        OrvyPalette::setMode(m_shownThemeMode);
}

QCoro::Task<> SettingsState::setMemoryAuto(bool on)
{
    auto saving = saveOne(&SettingsState::m_shownMemoryAuto, on, &SettingsPatch::memoryAuto, on);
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
    auto saving = saveOne(&SettingsState::m_shownMemoryMb, value, &SettingsPatch::memoryMb,
                          SteppedRange::rounded(value), "common.applied");
    co_await saving;
}

QCoro::Task<> SettingsState::setAutoUpdate(bool on)
{
    auto saving
        = saveOne(&SettingsState::m_shownAutoUpdate, on, &SettingsPatch::autoUpdateOnStartup, on);
    co_await saving;
}

QCoro::Task<> SettingsState::setDownloadLimited(bool on)
{
    auto saving
        = saveOne(&SettingsState::m_shownDownloadLimited, on, &SettingsPatch::downloadLimitKBps,
                  on ? m_shownDownloadLimitKBps : 0, "common.applied");
    co_await saving;
}

QCoro::Task<> SettingsState::setDownloadLimitKBps(int kbps)
{
    const int limit = qBound(kLeastDownloadLimitKBps, kbps, kMostDownloadLimitKBps);
    if (!m_shownDownloadLimited) {
        // Nothing is in force to change: the field keeps the limit for the switch.
        m_shownDownloadLimitKBps = limit;
        Q_EMIT changed();
        co_return;
    }
    auto saving = saveOne(&SettingsState::m_shownDownloadLimitKBps, limit,
                          &SettingsPatch::downloadLimitKBps, limit, "common.applied");
    co_await saving;
}

QCoro::Task<> SettingsState::pickContrast(OrvyContrast contrast)
{
    const QString word
        = contrast == OrvyContrast::High ? QStringLiteral("high") : QStringLiteral("standard");
    // As with the theme, the look changes at once; the backend's reply, or
    // its refusal, sets it again.
    auto saving = saveOne(&SettingsState::m_shownContrast, contrast, &SettingsPatch::contrast, word,
                          "common.applied");
    OrvyPalette::setContrast(contrast);
    auto savingWait = run(std::move(saving));
    if (co_await savingWait && OrvyPalette::contrast() != m_shownContrast)
        OrvyPalette::setContrast(m_shownContrast);
}

QCoro::Task<> SettingsState::pickUiScale(int percent)
{
    if (!LauncherLook::isScale(percent))
        co_return;
    auto saving
        = saveOne(&SettingsState::m_shownUiScale, percent, &SettingsPatch::uiScale, percent);
    auto savingWait = run(std::move(saving));
    const auto &record = controller()->settings();
    if (!co_await savingWait || !record || record->uiScale != percent)
        co_return;
    // Stored: now the windows are made again at the new scale, with this page
    // and everything on it kept. Where that cannot be done the size waits for
    // the next start, and the notice says so.
    if (percent != uiScaleInForce()) {
        auto applying = run(controller()->applyDisplaySize(percent));
        if (!co_await applying)
            co_return;
        Q_EMIT changed();
    }
    setNotice(T(uiScaleWaitsForRestart() ? QStringLiteral("set.uiScale.nextStart")
                                         : QStringLiteral("common.applied")));
}

int SettingsState::uiScaleInForce()
{
    // Qt read it at start, and the host writes a size it applies later there too.
    return LauncherLook::percentOf(qgetenv("QT_SCALE_FACTOR")).value_or(100);
}

QCoro::Task<> SettingsState::openModelFolder()
{
    if (!controller()->settings())
        co_return;
    auto openFolderWait = runWithNotice(api().openFolder(controller()->settings()->modelRoot));
    co_await openFolderWait;
}

QCoro::Task<> SettingsState::clearCache()
{
    // The forced update check is what clears the source caches.
    auto checkUpdateWait = run(controller()->checkUpdate());
    if (co_await checkUpdateWait)
        setNotice(T(QStringLiteral("set.cacheCleared")));
}

QCoro::Task<> SettingsState::checkNow()
{
    auto checking = controller()->checkUpdate();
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

} // namespace orvy
