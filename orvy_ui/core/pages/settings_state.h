#pragma once

#include "core/api/records.h"
#include "core/pages/page_body.h"
#include "core/pages/page_state.h"
#include "core/pages/stepped_range.h"
#include "core/palette.h"

#include <QList>
#include <QString>

#include <optional>

#include <qcoro/qcorotask.h>

namespace orvy {

// The settings page's state: its own copy of the values the user may
// change (so a slider or a switch follows the hand before the backend has
// answered), the notice in the header, and the operations behind every control.
// Every change goes to the backend as a one-key patch through the shell
// controller, whose reply becomes the current record; the copy is taken again
// from each new record, and only from a new one, so a redraw in the middle of a
// drag never undoes it. A change the backend did not take shows its failure in
// the notice and puts the control back at the stored value. Its owner (the
// page) destroying it is the page closing: outcomes that arrive afterwards are
// dropped.
class SettingsState : public PageState
{
    Q_OBJECT
public:
    static inline const SteppedRange kFpsRange { 24, 120, 4 };
    static inline const SteppedRange kMemoryRange { 512, 16384, 62 };
    static constexpr const char *kAutoLanguage = "auto";
    // The download limit's field: what the backend takes, less 0, which is the
    // switch's off. A limit is offered at the default until one was set.
    static constexpr int kLeastDownloadLimitKBps = 1;
    static constexpr int kMostDownloadLimitKBps = 1000000;
    static constexpr int kDefaultDownloadLimitKBps = 2048;

    struct LanguageChoice
    {
        QString value;
        QString text;
        bool operator==(const LanguageChoice &) const = default;
    };

    // The line of the backend card that tells whether models can open their
    // window, in the colour it is drawn in.
    struct HostLine
    {
        enum class Tone { Muted, Ok, Danger };
        QString text;
        Tone tone = Tone::Muted;
    };

    // The controller outlives the state.
    explicit SettingsState(ShellController *controller, QObject *parent = nullptr);

    QString shownLanguage() const { return m_shownLanguage; }
    OrvyThemeMode shownThemeMode() const { return m_shownThemeMode; }
    int shownRenderFps() const { return m_shownRenderFps; }
    double shownMemoryMb() const { return m_shownMemoryMb; }
    bool shownMemoryAuto() const { return m_shownMemoryAuto; }
    bool shownAutoUpdate() const { return m_shownAutoUpdate; }
    bool shownDownloadLimited() const { return m_shownDownloadLimited; }
    // The limit in the field; kept while the switch is off, so that turning it
    // on again brings back the last limit.
    int shownDownloadLimitKBps() const { return m_shownDownloadLimitKBps; }
    // Display: the contrast table and the display size (percent). The size is
    // Qt's own scale: uiScaleInForce() is the one the windows are drawn at. A
    // size picked here takes effect at once where the host can make its windows
    // again; a stored size that still differs (picked elsewhere, or with no
    // such host) shows a note that it takes effect at the next start.
    OrvyContrast shownContrast() const { return m_shownContrast; }
    int shownUiScale() const { return m_shownUiScale; }
    static int uiScaleInForce();
    bool uiScaleWaitsForRestart() const { return m_shownUiScale != uiScaleInForce(); }
    // The revision of the record last copied from; none before the first.
    std::optional<int> syncedRevision() const { return m_syncedRevision; }

    // A spinner until the controller holds a record, the cards afterwards.
    PageBody body() const;
    // The controller's current record; only read while body() is Content.
    const SettingsInfo &record() const;
    // The language list: "auto" first, then the record's languages in order.
    QList<LanguageChoice> languageChoices() const;
    // The entry showing shownLanguage. A stored language the list does not
    // know shows as "auto", but stays what it is until the user picks one.
    int selectedLanguage() const;
    QString fpsText() const;
    QString memoryText() const;
    bool memorySliderEnabled() const { return !m_shownMemoryAuto; }
    QString memoryUsageText() const;
    QString apiBaseUrl() const;
    HostLine hostLine() const;

    // The page has opened: copy from the current record, follow the
    // controller from now on, and read the settings anew (not waited for).
    void open();

    // What each control does. A slider's drag only moves the shown value; its
    // release (or a change from the keyboard, which has no release) saves.
    QCoro::Task<> pickLanguage(QString value);
    void dragRenderFps(double value);
    QCoro::Task<> releaseRenderFps(double value);
    QCoro::Task<> pickTheme(OrvyThemeMode mode);
    QCoro::Task<> setMemoryAuto(bool on);
    void dragMemory(double value);
    QCoro::Task<> releaseMemory(double value);
    QCoro::Task<> setAutoUpdate(bool on);
    // The switch saves the field's limit, or 0 for none; the field saves its
    // limit while the switch is on and only shows it otherwise.
    QCoro::Task<> setDownloadLimited(bool on);
    QCoro::Task<> setDownloadLimitKBps(int kbps);
    QCoro::Task<> pickContrast(OrvyContrast contrast);
    QCoro::Task<> pickUiScale(int percent);
    QCoro::Task<> openModelFolder();
    QCoro::Task<> clearCache();
    QCoro::Task<> checkNow();

    // The word a theme mode is stored as.
    static QString themeWord(OrvyThemeMode mode);

private:
    // Copies the values from the controller's record when it is another
    // record than the one last copied from; true when it did.
    bool syncFromController();
    void copyFromRecord(const SettingsInfo &record);
    void onControllerChanged();
    // One control's change: shows `shown` in `field` at once, sends `sent` as
    // the one-key patch `key`, and tells the outcome: `appliedKey`'s text
    // when given and the backend took it; the failure when it did not, with
    // every control back at the stored value.
    template<typename Shown, typename Sent>
    QCoro::Task<> saveOne(Shown SettingsState::*field, Shown shown,
                          std::optional<Sent> SettingsPatch::*key, Sent sent,
                          const char *appliedKey = nullptr);

    QString m_shownLanguage = QString::fromLatin1(kAutoLanguage);
    OrvyThemeMode m_shownThemeMode = OrvyThemeMode::Dark;
    int m_shownRenderFps = 120;
    double m_shownMemoryMb = 2048;
    bool m_shownMemoryAuto = true;
    bool m_shownAutoUpdate = true;
    bool m_shownDownloadLimited = false;
    int m_shownDownloadLimitKBps = kDefaultDownloadLimitKBps;
    OrvyContrast m_shownContrast = OrvyContrast::Standard;
    int m_shownUiScale = 100;
    std::optional<int> m_syncedRevision;
    // What the backend card last showed of the health record, to redraw only
    // when it changes.
    HostLine m_drawnHost;
};

} // namespace orvy
