#pragma once

#include "core/api/records.h"
#include "core/outcome.h"
#include "core/pages/page_state.h"

#include <QJsonObject>
#include <QString>

#include <optional>

#include <qcoro/qcorotask.h>

namespace orvy {

// The account part of the account page: the signed-in user as the backend
// last reported it, the login / registration card and the daily sign-in.
// Everything goes through the shell controller's backend client; the page
// computes nothing the backend decides (points, rewards).
class AccountState : public PageState
{
    Q_OBJECT
public:
    // The fixed reply text of a second sign-in on the same day.
    static constexpr auto kAlreadySignedMessage = u"今日已签到";

    // The controller outlives the state.
    explicit AccountState(ShellController *controller, QObject *parent = nullptr);

    const std::optional<UserRecord> &user() const { return m_user; }
    bool signedIn() const { return m_user.has_value(); }
    bool loading() const { return m_loading; }
    const std::optional<QString> &loadError() const { return m_loadError; }
    bool loginMode() const { return m_loginMode; }
    const std::optional<CaptchaInfo> &captcha() const { return m_captcha; }
    bool captchaLoading() const { return m_captchaLoading; }
    bool submitting() const { return m_submitting; }

    // The three text inputs. The fields on screen hold what is typed and hand
    // every edit in here; the state only empties them (which it announces
    // with changed()).
    const QString &usernameInput() const { return m_usernameInput; }
    const QString &passwordInput() const { return m_passwordInput; }
    const QString &captchaAnswerInput() const { return m_captchaAnswerInput; }
    void setUsernameInput(const QString &text) { m_usernameInput = text; }
    void setPasswordInput(const QString &text) { m_passwordInput = text; }
    void setCaptchaAnswerInput(const QString &text) { m_captchaAnswerInput = text; }

    // What the captcha box says: loading, the question, or how to get one.
    QString captchaText() const;

    // Takes the user a reply carried (after a colour change, say), when it
    // carried one.
    void adoptUser(const std::optional<UserRecord> &user);
    // Makes the user's colour the application's accent; nothing without one.
    void applyTheme();

    QCoro::Task<> loadUser();
    QCoro::Task<> submit();
    QCoro::Task<> refreshCaptcha();
    // Flips between login and registration; entering registration fetches a
    // captcha question.
    QCoro::Task<> switchMode();
    QCoro::Task<> signin();
    QCoro::Task<> logout();

Q_SIGNALS:
    // A transient notice for the page to show, replacing the one on screen,
    // with what it reports: a success, a failure (a refusal included), or
    // plain information. An event rather than a field: nothing is drawn from
    // it once it is gone.
    void toastRequested(const QString &text, OrvyOutcome outcome);
    // The user has signed out; what belonged to the session goes.
    void signedOut();

private:
    void submitFailed(bool registering, const QString &failure);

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
};

// The user record a reply carries, when it carries one.
std::optional<UserRecord> userFrom(const std::optional<QJsonObject> &json);

} // namespace orvy
