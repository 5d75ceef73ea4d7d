#pragma once

#include "core/api/records.h"
#include "core/pages/custom_color_prompt.h"
#include "core/pages/fortune.h"
#include "core/pages/theme_color.h"
#include "core/retry_timer.h"
#include "core/shell_controller.h"

#include <QObject>
#include <QRandomGenerator>
#include <QString>

#include <chrono>
#include <memory>
#include <optional>

#include <qcoro/qcorotask.h>

namespace orvy {

// The account page's state: the signed-in user as the backend last reported
// it, the login / registration card, the theme colours bought with points,
// and the two pastimes (fortune roll, random pick) that need no account.
// Everything about the account goes through the shell controller's backend
// client; the page computes nothing the backend decides (points, prices,
// refunds). Its owner (the page) destroying it is the page closing: every
// operation checks after each wait that it is still alive and otherwise drops
// its outcome.
class UserState : public QObject
{
    Q_OBJECT
public:
    // The fixed reply text of a second sign-in on the same day.
    static constexpr auto kAlreadySignedMessage = u"今日已签到";
    static constexpr std::chrono::milliseconds kRollDelay { 260 };

    // The controller outlives the state; `colorPrompt` asks for a custom colour.
    UserState(ShellController *controller, std::unique_ptr<CustomColorPrompt> colorPrompt,
              QObject *parent = nullptr);
    ~UserState() override;

    const std::optional<UserRecord> &user() const { return m_user; }
    bool signedIn() const { return m_user.has_value(); }
    bool loading() const { return m_loading; }
    const std::optional<QString> &loadError() const { return m_loadError; }
    bool loginMode() const { return m_loginMode; }
    const std::optional<CaptchaInfo> &captcha() const { return m_captcha; }
    bool captchaLoading() const { return m_captchaLoading; }
    bool submitting() const { return m_submitting; }
    const std::optional<FortuneResult> &fortune() const { return m_fortune; }
    bool rolling() const { return m_rolling; }
    const std::optional<QString> &pickResult() const { return m_pickResult; }

    // The five text inputs. The fields on screen hold what is typed and hand
    // every edit in here; the state only empties them (which it announces
    // with changed()).
    const QString &usernameInput() const { return m_usernameInput; }
    const QString &passwordInput() const { return m_passwordInput; }
    const QString &captchaAnswerInput() const { return m_captchaAnswerInput; }
    const QString &optionAInput() const { return m_optionAInput; }
    const QString &optionBInput() const { return m_optionBInput; }
    void setUsernameInput(const QString &text) { m_usernameInput = text; }
    void setPasswordInput(const QString &text) { m_passwordInput = text; }
    void setCaptchaAnswerInput(const QString &text) { m_captchaAnswerInput = text; }
    void setOptionAInput(const QString &text) { m_optionAInput = text; }
    void setOptionBInput(const QString &text) { m_optionBInput = text; }

    // What the captcha box says: loading, the question, or how to get one.
    QString captchaText() const;
    // What the theme card draws: points (0 without a user) and colour in force.
    ThemeCardRules themeRules() const;

    // The page has opened: load the user (not waited for).
    void open();

    QCoro::Task<> loadUser();
    // Makes the user's colour the application's accent; nothing without one.
    void applyTheme();
    QCoro::Task<> submit();
    QCoro::Task<> refreshCaptcha();
    // Flips between login and registration; entering registration fetches a
    // captcha question.
    QCoro::Task<> switchMode();
    QCoro::Task<> signin();
    QCoro::Task<> logout();
    QCoro::Task<> changeTheme(QString colour);
    QCoro::Task<> pickCustomColor();
    // Starts a roll; the result arrives kRollDelay later.
    void rollFortune();
    void pickRandom();

Q_SIGNALS:
    void changed();
    // A transient notice for the page to show, replacing the one on screen.
    // An event rather than a field: nothing is drawn from it once it is gone.
    void toastRequested(const QString &text);

private:
    friend class UserStateTestAccess;

    void toast(const QString &text);
    void finishRoll();

    ShellController *m_controller;
    std::unique_ptr<CustomColorPrompt> m_colorPrompt;
    std::unique_ptr<OrvyRetryTimer> m_rollTimer;
    QRandomGenerator m_random;

    std::optional<UserRecord> m_user;
    bool m_loading = true;
    std::optional<QString> m_loadError;
    bool m_loginMode = true;
    std::optional<CaptchaInfo> m_captcha;
    bool m_captchaLoading = false;
    bool m_submitting = false;
    QString m_usernameInput;
    QString m_passwordInput;
    QString m_captchaAnswerInput;

    QString m_optionAInput;
    QString m_optionBInput;
    std::optional<QString> m_pickResult;
    std::optional<FortuneResult> m_fortune;
    bool m_rolling = false;
};

} // namespace orvy
