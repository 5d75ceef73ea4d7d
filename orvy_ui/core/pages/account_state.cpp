#include "core/pages/account_state.h"

#include "core/api/json_fields.h"
#include "core/i18n.h"
#include "core/pages/user_texts.h"
#include "core/palette.h"

namespace orvy {

std::optional<UserRecord> userFrom(const std::optional<QJsonObject> &json)
{
    if (!json)
        return std::nullopt;
    return UserRecord::fromJson(*json);
}

namespace {

// What a sign-in reply says, all read before anything changes, so a malformed
// reply changes nothing.
struct SigninReply
{
    bool alreadySigned = false;
    std::optional<UserRecord> user;
    int reward = 0;

    static SigninReply read(const QJsonObject &reply)
    {
        SigninReply out;
        out.alreadySigned = reply.value(QStringLiteral("message")).toString()
            == QStringView(AccountState::kAlreadySignedMessage);
        if (out.alreadySigned)
            return out;
        out.user = userFrom(OrvyJson::object(reply, QStringLiteral("user")));
        out.reward = OrvyJson::integer(reply, QStringLiteral("reward"), 0);
        return out;
    }
};

} // namespace

AccountState::AccountState(ShellController *controller, QObject *parent)
    : PageState(controller, parent)
{
}

QString AccountState::captchaText() const
{
    if (m_captchaLoading)
        return T(QStringLiteral("common.loading"));
    if (m_captcha)
        return m_captcha->question;
    return T(QStringLiteral("user.captcha"));
}

void AccountState::adoptUser(const std::optional<UserRecord> &user)
{
    if (!user)
        return;
    m_user = user;
    Q_EMIT changed();
}

void AccountState::applyTheme()
{
    if (!m_user || !m_user->themeColor || m_user->themeColor->isEmpty())
        return;
    OrvyPalette::apply(QLatin1Char('#') + *m_user->themeColor);
}

QCoro::Task<> AccountState::loadUser()
{
    m_loading = true;
    m_loadError.reset();
    Q_EMIT changed();

    auto meWait = run(readReply(api().me(), userFrom), [this](const QString &failure) {
        // The user keeps what it had (nobody, on the first load).
        m_loading = false;
        m_loadError = failure;
        Q_EMIT changed();
    });
    auto reply = co_await meWait;
    if (!reply)
        co_return;
    m_user = *reply;
    m_loading = false;
    Q_EMIT changed();
    applyTheme();
}

QCoro::Task<> AccountState::submit()
{
    // Enter in a field is the submit button too, and that is disabled while a
    // request runs: a second registration would only burn the captcha.
    if (m_submitting)
        co_return;
    const QString username = m_usernameInput.trimmed();
    // Sent exactly as typed: a password may begin or end with spaces. This copy
    // goes with the request and dies with this operation.
    const QString password = m_passwordInput;
    if (username.isEmpty() || password.isEmpty()) {
        Q_EMIT toastRequested(T(QStringLiteral("user.fillAll")), OrvyOutcome::Failure);
        co_return;
    }
    const bool registering = !m_loginMode;
    QString answer;
    QString captchaId;
    if (registering) {
        if (!m_captcha) {
            Q_EMIT toastRequested(T(QStringLiteral("user.captchaMissing")), OrvyOutcome::Failure);
            co_return;
        }
        answer = m_captchaAnswerInput.trimmed();
        if (answer.isEmpty()) {
            Q_EMIT toastRequested(T(QStringLiteral("user.fillCaptcha")), OrvyOutcome::Failure);
            co_return;
        }
        captchaId = m_captcha->id;
    }
    m_submitting = true;
    Q_EMIT changed();

    auto failed
        = [this, registering](const QString &failure) { submitFailed(registering, failure); };
    // Its reply says nothing the page needs; the login after it tells.
    if (registering) {
        auto registerUserWait
            = run(api().registerUser(username, password, answer, captchaId), failed);
        if (!co_await registerUserWait)
            co_return;
    }
    auto loginWait = run(api().login(username, password), failed);
    if (!co_await loginWait)
        co_return;
    auto userWait = run(readReply(api().me(), userFrom), failed);
    auto reply = co_await userWait;
    if (!reply)
        co_return;
    m_user = *reply;
    m_usernameInput.clear();
    m_passwordInput.clear();
    m_captchaAnswerInput.clear();
    m_captcha.reset();
    m_submitting = false;
    Q_EMIT changed();
    applyTheme();
    // The mode stays, so a later logout shows the card as it was last used.
    Q_EMIT toastRequested(T(registering ? QStringLiteral("user.registerSuccess")
                                        : QStringLiteral("user.loginSuccess")),
                          OrvyOutcome::Success);
}

void AccountState::submitFailed(bool registering, const QString &failure)
{
    m_submitting = false;
    Q_EMIT changed();
    // A captcha is good for one attempt, so a failed registration needs a new
    // one (unless the card has gone back to login meanwhile, which has none).
    if (registering && !m_loginMode)
        refreshCaptcha();
    Q_EMIT toastRequested(failure, OrvyOutcome::Failure);
}

QCoro::Task<> AccountState::refreshCaptcha()
{
    m_captchaLoading = true;
    Q_EMIT changed();

    auto captchaWait = run(api().captcha(), [this](const QString &failure) {
        // The previous question, if any, stays.
        m_captchaLoading = false;
        Q_EMIT changed();
        Q_EMIT toastRequested(failure, OrvyOutcome::Failure);
    });
    auto captcha = co_await captchaWait;
    if (!captcha)
        co_return;
    m_captcha = *captcha;
    m_captchaLoading = false;
    // An answer typed for the old question would be wrong for this one.
    m_captchaAnswerInput.clear();
    Q_EMIT changed();
}

QCoro::Task<> AccountState::switchMode()
{
    m_loginMode = !m_loginMode;
    m_captcha.reset();
    m_captchaAnswerInput.clear();
    Q_EMIT changed();
    if (m_loginMode)
        co_return;
    auto fetching = refreshCaptcha();
    co_await fetching;
}

QCoro::Task<> AccountState::signin()
{
    auto signinWait
        = run(readReply(api().signin(), SigninReply::read), [this](const QString &failure) {
              Q_EMIT toastRequested(failure, OrvyOutcome::Failure);
          });
    const auto reply = co_await signinWait;
    if (!reply)
        co_return;
    if (reply->alreadySigned) {
        // Nothing else changes, even when the reply carries the user.
        Q_EMIT toastRequested(T(QStringLiteral("user.alreadySigned")), OrvyOutcome::None);
        co_return;
    }
    adoptUser(reply->user);
    Q_EMIT toastRequested(UserTexts::signinDone(reply->reward), OrvyOutcome::Success);
}

QCoro::Task<> AccountState::logout()
{
    // Signing out locally works even when the backend is gone: the client
    // forgets the user either way.
    auto logoutWait = run(api().logout());
    if (!co_await logoutWait)
        co_return;
    m_user.reset();
    Q_EMIT signedOut();
    Q_EMIT changed();
    // Straight back to the default, not through apply(): there is no colour
    // text to parse, only the palette's own default.
    OrvyPalette::setAccent(QColor::fromRgba(OrvyPalette::kDefaultAccent));
    Q_EMIT toastRequested(T(QStringLiteral("user.logoutDone")), OrvyOutcome::Success);
}

} // namespace orvy
