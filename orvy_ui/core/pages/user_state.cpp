#include "core/pages/user_state.h"

#include "core/api/json_fields.h"
#include "core/i18n.h"
#include "core/pages/failure_text.h"
#include "core/pages/user_texts.h"
#include "core/palette.h"

#include <QPointer>

namespace orvy {

namespace {

std::optional<UserRecord> userFrom(const std::optional<QJsonObject> &json)
{
    if (!json)
        return std::nullopt;
    return UserRecord::fromJson(*json);
}

} // namespace

UserState::UserState(ShellController *controller, std::unique_ptr<CustomColorPrompt> colorPrompt,
                     QObject *parent)
    : QObject(parent)
    , m_controller(controller)
    , m_colorPrompt(std::move(colorPrompt))
    , m_rollTimer(std::make_unique<OrvyQtRetryTimer>())
    // Only for the pastimes; nothing secret depends on it.
    , m_random(QRandomGenerator::securelySeeded())
{
}

UserState::~UserState() = default;

QString UserState::captchaText() const
{
    if (m_captchaLoading)
        return T(QStringLiteral("common.loading"));
    if (m_captcha)
        return m_captcha->question;
    return T(QStringLiteral("user.captcha"));
}

ThemeCardRules UserState::themeRules() const
{
    if (!m_user)
        return ThemeCardRules(0, std::nullopt);
    return ThemeCardRules(m_user->points, m_user->themeColor);
}

void UserState::open()
{
    loadUser();
}

QCoro::Task<> UserState::loadUser()
{
    QPointer<UserState> self(this);
    m_loading = true;
    m_loadError.reset();
    Q_EMIT changed();

    QString failure;
    try {
        auto request = m_controller->api().me();
        const std::optional<QJsonObject> reply = co_await request;
        if (!self)
            co_return;
        m_user = userFrom(reply);
        m_loading = false;
        Q_EMIT changed();
        applyTheme();
        co_return;
    } catch (...) {
        failure = failureText(std::current_exception());
    }
    if (!self)
        co_return;
    // The user keeps what it had (nobody, on the first load).
    m_loading = false;
    m_loadError = failure;
    Q_EMIT changed();
}

void UserState::applyTheme()
{
    if (!m_user || !m_user->themeColor || m_user->themeColor->isEmpty())
        return;
    OrvyPalette::apply(QLatin1Char('#') + *m_user->themeColor);
}

QCoro::Task<> UserState::submit()
{
    // Enter in a field is the submit button too, and that is disabled while a
    // request runs: a second registration would only burn the captcha.
    if (m_submitting)
        co_return;
    QPointer<UserState> self(this);
    const QString username = m_usernameInput.trimmed();
    // Sent exactly as typed: a password may begin or end with spaces. This copy
    // goes with the request and dies with this operation.
    const QString password = m_passwordInput;
    if (username.isEmpty() || password.isEmpty()) {
        toast(T(QStringLiteral("user.fillAll")));
        co_return;
    }
    const bool registering = !m_loginMode;
    QString answer;
    QString captchaId;
    if (registering) {
        if (!m_captcha) {
            toast(T(QStringLiteral("user.captchaMissing")));
            co_return;
        }
        answer = m_captchaAnswerInput.trimmed();
        if (answer.isEmpty()) {
            toast(T(QStringLiteral("user.fillCaptcha")));
            co_return;
        }
        captchaId = m_captcha->id;
    }
    m_submitting = true;
    Q_EMIT changed();

    QString failure;
    try {
        if (registering) {
            // Its reply says nothing the page needs; the login below tells.
            auto registration
                = m_controller->api().registerUser(username, password, answer, captchaId);
            co_await registration;
            if (!self)
                co_return;
        }
        auto login = m_controller->api().login(username, password);
        co_await login;
        if (!self)
            co_return;
        auto me = m_controller->api().me();
        const std::optional<QJsonObject> reply = co_await me;
        if (!self)
            co_return;
        m_user = userFrom(reply);
        m_usernameInput.clear();
        m_passwordInput.clear();
        m_captchaAnswerInput.clear();
        m_captcha.reset();
        m_submitting = false;
        Q_EMIT changed();
        applyTheme();
        // The mode stays, so a later logout shows the card as it was last used.
        toast(T(registering ? QStringLiteral("user.registerSuccess")
                            : QStringLiteral("user.loginSuccess")));
        co_return;
    } catch (...) {
        failure = failureText(std::current_exception());
    }
    if (!self)
        co_return;
    m_submitting = false;
    Q_EMIT changed();
    // A captcha is good for one attempt, so a failed registration needs a new
    // one (unless the card has gone back to login meanwhile, which has none).
    if (registering && !m_loginMode)
        refreshCaptcha();
    toast(failure);
}

QCoro::Task<> UserState::refreshCaptcha()
{
    QPointer<UserState> self(this);
    m_captchaLoading = true;
    Q_EMIT changed();

    QString failure;
    try {
        auto request = m_controller->api().captcha();
        const CaptchaInfo captcha = co_await request;
        if (!self)
            co_return;
        m_captcha = captcha;
        m_captchaLoading = false;
        // An answer typed for the old question would be wrong for this one.
        m_captchaAnswerInput.clear();
        Q_EMIT changed();
        co_return;
    } catch (...) {
        failure = failureText(std::current_exception());
    }
    if (!self)
        co_return;
    // The previous question, if any, stays.
    m_captchaLoading = false;
    Q_EMIT changed();
    toast(failure);
}

QCoro::Task<> UserState::switchMode()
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

QCoro::Task<> UserState::signin()
{
    QPointer<UserState> self(this);
    QString failure;
    try {
        auto request = m_controller->api().signin();
        const QJsonObject reply = co_await request;
        if (!self)
            co_return;
        if (reply.value(QStringLiteral("message")).toString()
            == QStringView(kAlreadySignedMessage)) {
            // Nothing else changes, even when the reply carries the user.
            toast(T(QStringLiteral("user.alreadySigned")));
            co_return;
        }
        // Both read before anything changes, so a malformed reply changes nothing.
        const std::optional<UserRecord> user
            = userFrom(OrvyJson::object(reply, QStringLiteral("user")));
        const int reward = OrvyJson::integer(reply, QStringLiteral("reward"), 0);
        if (user) {
            m_user = user;
            Q_EMIT changed();
        }
        toast(UserTexts::signinDone(reward));
        co_return;
    } catch (...) {
        failure = failureText(std::current_exception());
    }
    if (self)
        toast(failure);
}

QCoro::Task<> UserState::logout()
{
    QPointer<UserState> self(this);
    auto request = m_controller->api().logout();
    co_await request;
    if (!self)
        co_return;
    // The typed pick and its result are no account's business and stay.
    m_user.reset();
    m_fortune.reset();
    Q_EMIT changed();
    // Straight back to the default, not through apply(): there is no colour
    // text to parse, only the palette's own default.
    OrvyPalette::setAccent(QColor::fromRgba(OrvyPalette::kDefaultAccent));
    toast(T(QStringLiteral("user.logoutDone")));
}

QCoro::Task<> UserState::changeTheme(QString colour)
{
    if (!m_user) {
        toast(T(QStringLiteral("user.loginFirst")));
        co_return;
    }
    QPointer<UserState> self(this);
    QString failure;
    try {
        // The lock and the red price are only hints: the backend decides what
        // is allowed, what it costs and what it gives back.
        auto request = m_controller->api().changeTheme(colour);
        const QJsonObject reply = co_await request;
        if (!self)
            co_return;
        const std::optional<UserRecord> user
            = userFrom(OrvyJson::object(reply, QStringLiteral("user")));
        const int refunded = OrvyJson::integer(reply, QStringLiteral("refunded"), 0);
        if (user) {
            m_user = user;
            Q_EMIT changed();
        }
        applyTheme();
        toast(UserTexts::themeChanged(refunded));
        co_return;
    } catch (...) {
        failure = failureText(std::current_exception());
    }
    if (self)
        toast(failure);
}

QCoro::Task<> UserState::pickCustomColor()
{
    if (!m_user) {
        toast(T(QStringLiteral("user.loginFirst")));
        co_return;
    }
    if (!m_colorPrompt)
        co_return;
    QPointer<UserState> self(this);
    auto asking = m_colorPrompt->ask(QString::fromLatin1(CustomColorInput::kInitialText));
    const std::optional<QString> colour = co_await asking;
    if (!self || !colour)
        co_return;
    auto changing = changeTheme(*colour);
    co_await changing;
}

void UserState::rollFortune()
{
    // The button is disabled while a roll runs; one roll, one result.
    if (m_rolling)
        return;
    m_rolling = true;
    Q_EMIT changed();
    // The timer belongs to this state and goes with it; the guard covers a
    // replaced timer that still holds the callback.
    QPointer<UserState> self(this);
    m_rollTimer->start(kRollDelay, [self] {
        if (self)
            self->finishRoll();
    });
}

void UserState::finishRoll()
{
    m_fortune = FortuneResult::roll(m_random);
    m_rolling = false;
    Q_EMIT changed();
}

void UserState::pickRandom()
{
    const std::optional<QString> picked
        = RandomPick::choose(m_optionAInput, m_optionBInput, m_random);
    if (!picked) {
        // The previous result stays on screen.
        toast(T(QStringLiteral("user.fillOptions")));
        return;
    }
    m_pickResult = picked;
    Q_EMIT changed();
}

void UserState::toast(const QString &text)
{
    Q_EMIT toastRequested(text);
}

} // namespace orvy
