#pragma once

#include <optional>

#include "accounts/account_clock.h"
#include "accounts/account_crypto.h"
#include "accounts/account_store.h"
#include "accounts/captcha_book.h"
#include "accounts/login_throttle.h"
#include "accounts/password_hasher.h"
#include "accounts/sign_in_schedule.h"
#include "accounts/theme_price.h"

#include "http/api_types.h"

#include <QByteArray>
#include <QJsonObject>
#include <QString>

#include <chrono>

namespace orvy::backend {

// The accounts of this machine: registration with a captcha, login with
// session tokens, the daily sign-in that earns points and the theme colours
// that spend them. Every reply is ready to send; messages are written in the
// language of the request ("zh-CN" or "en").
class AccountService
{
public:
    struct Options
    {
        AccountCrypto::HashCost hashCost = AccountCrypto::HashCost::interactive();
        LoginThrottle::Policy throttle = {};
        std::chrono::hours sessionLifetime { 24 * 7 };
        std::chrono::seconds captchaLifetime { std::chrono::minutes(5) };
        // Password hashes running at once; 0 lets PasswordHasher choose.
        int hashesAtOnce = 0;
    };

    struct Registration
    {
        QString username;
        QString password;
        QString captchaId;
        QString captchaAnswer;
    };

    // The clock must outlive the service.
    AccountService(QString databasePath, const AccountClock &clock, Options options);
    AccountService(QString databasePath, const AccountClock &clock);

    // Opens (and if needed creates) the database; false with a reason otherwise.
    bool open(QString *error);

    ApiReply captcha(const QString &language);
    QCoro::Task<ApiReply> registerUser(Registration registration, QString language);
    QCoro::Task<ApiReply> login(QString username, QString password, QString language);
    ApiReply me(const QByteArray &userToken, const QString &language);
    ApiReply signIn(const QByteArray &userToken, const QString &language);
    ApiReply changeTheme(const QByteArray &userToken, const QString &color,
                         const QString &language);
    ApiReply logout(const QByteArray &userToken, const QString &language);

    // The message of a repeated sign-in; the launcher recognises it by this
    // exact text, so it is the same in every language.
    static QString alreadySignedMessage();
    // Where the password hashes run; tests read how many ran together.
    const PasswordHasher &passwordHasher() const { return m_hasher; }

private:
    // Fills `user` for a valid session token, or gives the reply that refuses
    // the request (not signed in, or the store failed).
    std::optional<ApiReply> refuseUnlessSignedIn(const QByteArray &userToken,
                                                 const QString &language, StoredUser *user);
    QJsonObject userJson(const StoredUser &user) const;
    ApiReply failedReply(const QString &language) const;
    ApiReply signInRequiredReply(const QString &language) const;

    const AccountClock &m_clock;
    Options m_options;
    AccountStore m_store;
    CaptchaBook m_captchas;
    LoginThrottle m_throttle;
    PasswordHasher m_hasher;
    // Checked against when the name is unknown, so a login for a missing name
    // takes as long as one with a wrong password.
    QByteArray m_decoyHash;
};

} // namespace orvy::backend
