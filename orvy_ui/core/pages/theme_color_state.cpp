/*
 * Carries a theme colour change from the card to the backend and back into the account.
 * pickCustomColor() asks for a colour and hands it to changeTheme(), which sends it, lets the
 * account adopt the returned user and reports the outcome as a toast. No colour is stored here:
 * themeRules() is computed from the account's current user at each call.
 */
#include "core/pages/theme_color_state.h"

#include "core/api/json_fields.h"
#include "core/i18n.h"
#include "core/pages/account_state.h"
#include "core/pages/user_texts.h"

namespace orvy {

namespace {

// What a colour change's reply says, read as a whole before anything changes.
struct ThemeReply
{
    std::optional<UserRecord> user;
    int refunded = 0;

    static ThemeReply read(const QJsonObject &reply)
    {
        // Both fields are read here, before changeTheme() touches the account; a missing refund
        // counts as 0.
        return { userFrom(OrvyJson::object(reply, QStringLiteral("user"))),
                 OrvyJson::integer(reply, QStringLiteral("refunded"), 0) };
    }
};

} // namespace

ThemeColorState::ThemeColorState(ShellController *controller, AccountState *account,
                                 std::unique_ptr<CustomColorPrompt> colorPrompt, QObject *parent)
    : PageState(controller, parent)
    , m_account(account)
    , m_colorPrompt(std::move(colorPrompt))
{
}

ThemeColorState::~ThemeColorState() = default;

ThemeCardRules ThemeColorState::themeRules() const
{
    const auto &user = m_account->user();
    if (!user)
        return ThemeCardRules(0, std::nullopt);
    return ThemeCardRules(user->points, user->themeColor);
}

QCoro::Task<> ThemeColorState::changeTheme(QString colour)
{
    if (!m_account->signedIn()) {
        Q_EMIT toastRequested(T(QStringLiteral("user.loginFirst")), OrvyOutcome::Failure);
        co_return;
    }
    // The lock and the red price are only hints: the backend decides what is
    // allowed, what it costs and what it gives back.
    auto changeThemeWait = run(
        readReply(api().changeTheme(colour), ThemeReply::read),
        [this](const QString &failure) { Q_EMIT toastRequested(failure, OrvyOutcome::Failure); });
    // Empty after a failure, which the callback has already reported, so the account stays as it
    // was.
    const auto reply = co_await changeThemeWait;
    if (!reply)
        co_return;
    // The account takes the new user first, so applyTheme() runs with that user in place.
    m_account->adoptUser(reply->user);
    m_account->applyTheme();
    Q_EMIT toastRequested(UserTexts::themeChanged(reply->refunded), OrvyOutcome::Success);
}

QCoro::Task<> ThemeColorState::pickCustomColor()
{
    if (!m_account->signedIn()) {
        Q_EMIT toastRequested(T(QStringLiteral("user.loginFirst")), OrvyOutcome::Failure);
        co_return;
    }
    if (!m_colorPrompt)
        co_return;
    auto askingWait = run(m_colorPrompt->ask(QString::fromLatin1(CustomColorInput::kInitialText)));
    const auto colour = co_await askingWait;
    // Two layers: the outer is empty when the question itself failed, the inner when it was
    // answered without a colour. Neither goes on to a request.
    if (!colour || !*colour)
        co_return;
    // changeTheme() checks the sign-in again, which matters because the user may have signed out
    // while the question was open.
    auto changing = changeTheme(**colour);
    co_await changing;
}

} // namespace orvy
