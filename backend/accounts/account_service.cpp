/*
 * Carries out the account operations and builds their replies. me(), signIn() and changeTheme()
 * first pass refuseUnlessSignedIn(), which turns the token into a StoredUser; the latter two then
 * compute new values, write them through the store and, only after Done, update the local copy
 * that userJson() reports. registerUser() and login() are coroutines because they wait for the
 * hasher, and other requests may run meanwhile, so what was checked before a co_await may no
 * longer hold after it. open() must succeed before the other operations are used.
 */
#include "accounts/account_service.h"

#include "accounts/user_name.h"

#include <QJsonValue>

#include <qcoro/qcorotimer.h>

namespace orvy::backend {

namespace {

// Only exactly "en" selects English; any other value, an empty one included, gets the Chinese
// text.
QString say(const QString &language, const QString &zh, const QString &en)
{
    return language == u"en" ? en : zh;
}

// Why a name cannot be registered, in the language of the request.
QString nameProblemText(UserName::Problem problem, const QString &language)
{
    switch (problem) {
    // None leaves the switch and yields an empty text; registerUser() asks only when there is a
    // problem.
    case UserName::Problem::None:
        break;
    case UserName::Problem::Empty:
        return say(language, QStringLiteral("请输入用户名"),
                   QStringLiteral("Please enter a user name"));
    case UserName::Problem::TooLong:
        return say(language, QStringLiteral("用户名最多 %1 个字符").arg(UserName::maxLength),
                   QStringLiteral("The user name may have at most %1 characters")
                       .arg(UserName::maxLength));
    case UserName::Problem::WhiteSpace:
        return say(language, QStringLiteral("用户名不能包含空格"),
                   QStringLiteral("The user name must not contain spaces"));
    case UserName::Problem::Invisible:
        return say(
            language, QStringLiteral("用户名不能包含控制字符或不可见字符"),
            QStringLiteral("The user name must not contain control or invisible characters"));
    }
    return {};
}

} // namespace

// The captcha book and the throttle get the same clock as the service, so a test that steps it
// moves captcha expiry, login locks and sign-in days together.
AccountService::AccountService(QString databasePath, const AccountClock &clock, Options options)
    : m_clock(clock)
    , m_options(options)
    , m_store(std::move(databasePath))
    , m_captchas(clock, options.captchaLifetime)
    , m_throttle(clock, options.throttle)
    , m_hasher(options.hashesAtOnce, options.hashCost)
{
}

AccountService::AccountService(QString databasePath, const AccountClock &clock)
    : AccountService(std::move(databasePath), clock, Options {})
{
}

bool AccountService::open(QString *error)
{
    // Has to come first: the decoy hash below already needs libsodium for its random token and its
    // hash.
    if (!AccountCrypto::initialise()) {
        *error = QStringLiteral("libsodium could not start");
        return false;
    }
    if (!m_store.open(error))
        return false;
    // Hashes a random token that is kept nowhere. The cost is the one used for real accounts, or
    // checking against the decoy would take a different time. The hash runs directly on the
    // calling thread, and it also shows at start-up whether the configured memory can be had.
    m_decoyHash = AccountCrypto::hashPassword(AccountCrypto::newSessionToken(), m_options.hashCost);
    if (m_decoyHash.isEmpty()) {
        *error = QStringLiteral("password hashing is not available");
        return false;
    }
    return true;
}

QString AccountService::alreadySignedMessage()
{
    return QStringLiteral("今日已签到");
}

// The one answer for failed reads, failed writes, a failed password hash and write conflicts, so
// the client cannot tell them apart.
ApiReply AccountService::failedReply(const QString &language) const
{
    return ApiReply::error(
        500,
        say(language, QStringLiteral("账户数据暂时无法读写，请稍后再试"),
            QStringLiteral(
                "The account data cannot be read or written right now; please try again")));
}

ApiReply AccountService::signInRequiredReply(const QString &language) const
{
    return ApiReply::error(
        401, say(language, QStringLiteral("请先登录"), QStringLiteral("Please log in first")));
}

// An empty result means "go on" and is the only case in which *user is filled; callers return the
// refusal at once.
std::optional<ApiReply> AccountService::refuseUnlessSignedIn(const QByteArray &userToken,
                                                             const QString &language,
                                                             StoredUser *user)
{
    if (userToken.isEmpty())
        return signInRequiredReply(language);
    bool failed = false;
    // Looked up by digest, the form in which login() stored the session; the clear token is not in
    // the database.
    const auto found
        = m_store.userBySession(AccountCrypto::tokenDigest(userToken), m_clock.now(), &failed);
    // Tested before the result, because a missing user alone does not tell a broken database (500)
    // from an unknown session (401).
    if (failed)
        return failedReply(language);
    if (!found)
        return signInRequiredReply(language);
    *user = *found;
    return std::nullopt;
}

QJsonObject AccountService::userJson(const StoredUser &user) const
{
    // Read once, so the sign-in standing and the refund time describe the same moment.
    const QDateTime now = m_clock.now();
    // Worked out for each reply from the stored streak and date, so it follows midnight without a
    // write to the database.
    const SignInSchedule::Standing standing
        = SignInSchedule::standing(user.streak, user.lastSignIn, now.date());
    // The validity test matters: msecsTo() on an invalid time returns 0, which would look like a
    // purchase made this very moment.
    const qint64 refundSeconds = user.themePaid > 0 && user.themePaidAt.isValid()
        ? ThemePrice::refundSecondsLeft(user.themePaidAt.msecsTo(now))
        : 0;
    // A colour never chosen and a sign-in never made are sent as JSON null, not as empty text.
    return QJsonObject {
        { QStringLiteral("username"), user.username },
        { QStringLiteral("points"), user.points },
        { QStringLiteral("consecutive_days"), standing.consecutiveDays },
        { QStringLiteral("cycle_day"), standing.cycleDay },
        { QStringLiteral("cycle_days"), SignInSchedule::cycleDays },
        { QStringLiteral("today_signed"), standing.signedToday },
        { QStringLiteral("next_reward"), standing.nextReward },
        { QStringLiteral("theme_color"),
          user.themeColor.isEmpty() ? QJsonValue() : QJsonValue(user.themeColor) },
        { QStringLiteral("refund_seconds"), refundSeconds },
        { QStringLiteral("last_sign_in"),
          user.lastSignIn.isValid() ? QJsonValue(user.lastSignIn.toString(Qt::ISODate))
                                    : QJsonValue() },
        { QStringLiteral("theme_paid"), user.themePaid },
    };
}

// The language is ignored: the question is sent just as the captcha book made it.
ApiReply AccountService::captcha(const QString &)
{
    const CaptchaQuestion question = m_captchas.issue();
    return ApiReply::ok(QJsonObject { { QStringLiteral("id"), question.id },
                                      { QStringLiteral("question"), question.question } });
}

QCoro::Task<ApiReply> AccountService::registerUser(Registration registration, QString language)
{
    // Spent before anything else is looked at: every attempt costs a captcha,
    // so names cannot be probed without solving one each time.
    const CaptchaBook::Outcome captchaOutcome
        = m_captchas.spend(registration.captchaId, registration.captchaAnswer);

    // From here on only the display form is used: it is checked, looked up, stored and sent back,
    // so these steps cannot disagree on the spelling.
    const QString username = UserName::displayForm(registration.username);
    if (const UserName::Problem problem = UserName::check(username);
        problem != UserName::Problem::None)
        co_return ApiReply::error(400, nameProblemText(problem, language));
    // An empty password would hash without complaint, but login() turns empty passwords away, so
    // the account could never be entered.
    if (registration.password.isEmpty())
        co_return ApiReply::error(
            400,
            say(language, QStringLiteral("请输入密码"), QStringLiteral("Please enter a password")));
    // Reported only after the name and password checks, although the captcha is spent by then; a
    // mistyped name therefore costs a new captcha too.
    if (captchaOutcome == CaptchaBook::Outcome::Unknown)
        co_return ApiReply::error(
            400,
            say(language, QStringLiteral("验证码已失效，请刷新后重试"),
                QStringLiteral("The captcha has expired; please get a new one")));
    if (captchaOutcome == CaptchaBook::Outcome::Wrong)
        co_return ApiReply::error(
            400,
            say(language, QStringLiteral("验证码错误"), QStringLiteral("Wrong captcha answer")));

    // Prepared once because the name can prove taken at two points, before the hash and after it.
    const ApiReply nameTaken
        = ApiReply::error(409,
                          say(language, QStringLiteral("用户名已被使用"),
                              QStringLiteral("This user name is already taken")));
    bool failed = false;
    // An early look that spares a slow hash for a name already in use; insertUser() has the final
    // word.
    if (m_store.userByName(username, &failed))
        co_return nameTaken;
    if (failed)
        co_return failedReply(language);

    // login() must turn the password into the same UTF-8 bytes, or no stored hash would ever
    // match.
    const QByteArray hash = co_await m_hasher.hash(registration.password.toUtf8());
    // An empty hash means that hashing failed. Stored, it would make an account that
    // verifyPassword() always refuses.
    if (hash.isEmpty())
        co_return failedReply(language);
    // Another registration of the same name may have finished while hashing.
    switch (m_store.insertUser(username, hash, m_clock.now())) {
    case AccountStore::Outcome::Done:
        break;
    case AccountStore::Outcome::Conflict:
        co_return nameTaken;
    case AccountStore::Outcome::Failed:
        co_return failedReply(language);
    }
    co_return ApiReply::ok(QJsonObject {
        { QStringLiteral("message"),
          say(language, QStringLiteral("注册成功"), QStringLiteral("Registered")) },
        { QStringLiteral("username"), username },
    });
}

QCoro::Task<ApiReply> AccountService::login(QString username, QString password, QString language)
{
    // Refused before the throttle is asked, so an empty field does not count as a login attempt.
    if (username.isEmpty() || password.isEmpty())
        co_return ApiReply::error(
            400,
            say(language, QStringLiteral("请输入用户名和密码"),
                QStringLiteral("Please enter the user name and the password")));
    // The lock test, the count and the success report must all use this same key, or they would
    // speak of different entries.
    const QString key = UserName::key(username);
    if (const qint64 seconds = m_throttle.lockedForSeconds(key); seconds > 0) {
        // Rounds up to whole minutes: 61 seconds give (61 + 59) / 60 = 2, and 1 second gives 1, so
        // the message never says 0.
        const qint64 minutes = (seconds + 59) / 60;
        co_return ApiReply::error(
            429,
            say(language, QStringLiteral("登录失败次数过多，请 %1 分钟后再试").arg(minutes),
                QStringLiteral("Too many failed logins; please try again in %1 min").arg(minutes)));
    }

    bool failed = false;
    const std::optional<StoredUser> user = m_store.userByName(username, &failed);
    // Leaves before the attempt is counted, so a database fault does not bring the user nearer to
    // a lock.
    if (failed)
        co_return failedReply(language);
    // Counted before the slow check, with no wait between the lock test above
    // and this line, so parallel attempts cannot all slip past the lock.
    const std::chrono::milliseconds delay = m_throttle.recordAttempt(key);
    const bool passwordMatches
        = co_await m_hasher.verify(user ? user->passwordHash : m_decoyHash, password.toUtf8());
    // Both causes get the same text and the same delay, so the reply does not reveal whether the
    // name exists. A match against the decoy would not help, as a missing user is refused anyway.
    if (!user || !passwordMatches) {
        // Held back on a timer, not a sleep: the server keeps answering others.
        if (delay.count() > 0)
            co_await QCoro::sleepFor(delay);
        co_return ApiReply::error(401,
                                  say(language, QStringLiteral("用户名或密码错误"),
                                      QStringLiteral("Wrong user name or password")));
    }
    // Reported before the session is written, so the throttle learns of the right password even if
    // addSession() then fails.
    m_throttle.recordSuccess(key);

    // The clear token exists only in this reply. The store gets its digest, so a client that loses
    // the token has to log in again.
    const QByteArray token = AccountCrypto::newSessionToken();
    // Read after the wait for the hasher, so the session's life starts when it is made, not when
    // the request came in.
    const QDateTime now = m_clock.now();
    // With the default lifetime, 24 * 7 hours become 604800 seconds.
    const QDateTime expires = now.addSecs(
        std::chrono::duration_cast<std::chrono::seconds>(m_options.sessionLifetime).count());
    if (m_store.addSession(user->id, AccountCrypto::tokenDigest(token), now, expires)
        != AccountStore::Outcome::Done)
        co_return failedReply(language);
    co_return ApiReply::ok(QJsonObject {
        { QStringLiteral("message"),
          say(language, QStringLiteral("登录成功"), QStringLiteral("Logged in")) },
        { QStringLiteral("session_token"), QString::fromLatin1(token) },
        { QStringLiteral("user"), userJson(*user) },
    });
}

ApiReply AccountService::me(const QByteArray &userToken, const QString &language)
{
    StoredUser user;
    if (auto refusal = refuseUnlessSignedIn(userToken, language, &user))
        return *refusal;
    return ApiReply::ok(userJson(user));
}

ApiReply AccountService::signIn(const QByteArray &userToken, const QString &language)
{
    StoredUser user;
    if (auto refusal = refuseUnlessSignedIn(userToken, language, &user))
        return *refusal;

    // One date serves the check, the streak and the stored day, so they agree even if midnight
    // passes during the call.
    const QDate today = m_clock.now().date();
    // A repeated sign-in is a success with reward 0, not an error, and writes nothing.
    if (SignInSchedule::alreadySignedOn(user.lastSignIn, today)) {
        return ApiReply::ok(QJsonObject { { QStringLiteral("message"), alreadySignedMessage() },
                                          { QStringLiteral("reward"), 0 },
                                          { QStringLiteral("user"), userJson(user) } });
    }
    // The reward follows from the streak that includes today, so the new streak has to be known
    // first.
    const int streak = SignInSchedule::streakAfterSignIn(user.streak, user.lastSignIn, today);
    const int reward = SignInSchedule::rewardForCycleDay(SignInSchedule::cycleDayOfStreak(streak));
    // The user is passed as it was read, which lets the store notice that the row has changed
    // since.
    switch (m_store.recordSignIn(user, today, streak, reward)) {
    case AccountStore::Outcome::Done:
        break;
    case AccountStore::Outcome::Conflict:
        // The row moved under us (another program on the same file): nothing
        // was written; the user may simply try again.
    case AccountStore::Outcome::Failed:
        return failedReply(language);
    }
    // Done only once the write has succeeded; the copy then mirrors the row and the reply needs no
    // second read.
    user.points += reward;
    user.streak = streak;
    user.lastSignIn = today;
    return ApiReply::ok(QJsonObject {
        { QStringLiteral("message"),
          say(language, QStringLiteral("签到成功"), QStringLiteral("Signed in")) },
        { QStringLiteral("reward"), reward },
        { QStringLiteral("user"), userJson(user) },
    });
}

// Swaps the theme colour in one step: the refund still due for the old colour is set against the
// price of the new one, and the store gets only the final balance. Nothing is written when the
// colour is malformed, unchanged or too dear.
ApiReply AccountService::changeTheme(const QByteArray &userToken, const QString &color,
                                     const QString &language)
{
    StoredUser user;
    if (auto refusal = refuseUnlessSignedIn(userToken, language, &user))
        return *refusal;

    // The comparison with the stored colour and the price both work on this normalised form, not
    // on the text as sent.
    const std::optional<QString> normalised = ThemePrice::normalise(color);
    if (!normalised)
        return ApiReply::error(
            400,
            say(language, QStringLiteral("颜色应为六位十六进制数字，例如 #4A90D9"),
                QStringLiteral("A colour is six hexadecimal digits, such as #4A90D9")));
    const QString newColor = *normalised;

    // Choosing the colour already in force changes nothing, so it costs
    // nothing; charging again would only burn the refund of the last purchase.
    if (newColor == user.themeColor) {
        return ApiReply::ok(QJsonObject {
            { QStringLiteral("message"),
              say(language, QStringLiteral("已是当前主题色"),
                  QStringLiteral("This is already your theme colour")) },
            { QStringLiteral("refunded"), 0 },
            { QStringLiteral("user"), userJson(user) },
        });
    }

    // The same moment ends the old refund window and starts the new one.
    const QDateTime now = m_clock.now();
    // These are the conditions under which userJson() reports refund seconds. Change both
    // together, or the client would be promised a refund that is not paid.
    const bool refundDue = user.themePaid > 0 && user.themePaidAt.isValid()
        && ThemePrice::refundSecondsLeft(user.themePaidAt.msecsTo(now)) > 0;
    const int refund = refundDue ? ThemePrice::refundOf(user.themePaid) : 0;
    const int price = ThemePrice::priceOf(newColor);
    // The refund counts as money in hand: with 30 points, a refund of 20 and a price of 50, 30 +
    // 20 is not below 50, so the purchase goes through and leaves 0 points.
    if (user.points + refund < price) {
        return ApiReply::error(400,
                               say(language,
                                   QStringLiteral("积分不足：需要 %1 积分，当前 %2")
                                       .arg(price)
                                       .arg(user.points + refund),
                                   QStringLiteral("Not enough points: %1 needed, you have %2")
                                       .arg(price)
                                       .arg(user.points + refund)));
    }

    const qint64 newPoints = user.points + refund - price;
    // A free colour is stored with price 0 and an invalid time, so a later change finds nothing to
    // refund.
    const QDateTime paidAt = price > 0 ? now : QDateTime();
    switch (m_store.recordThemeChange(user, newPoints, newColor, price, paidAt)) {
    case AccountStore::Outcome::Done:
        break;
    // A conflict is answered like a failure; the balance computed above came from a row that no
    // longer holds.
    case AccountStore::Outcome::Conflict:
    case AccountStore::Outcome::Failed:
        return failedReply(language);
    }
    // The local copy takes over the four written values, so the reply already shows the new
    // balance and refund time.
    user.points = newPoints;
    user.themeColor = newColor;
    user.themePaid = price;
    user.themePaidAt = paidAt;
    return ApiReply::ok(QJsonObject {
        { QStringLiteral("message"),
          say(language, QStringLiteral("主题色已更新"), QStringLiteral("Theme colour updated")) },
        { QStringLiteral("refunded"), refund },
        { QStringLiteral("cost"), price },
        { QStringLiteral("user"), userJson(user) },
    });
}

// Does not go through refuseUnlessSignedIn(), so a client whose session has ended is not answered
// with 401. Without a token the store is not asked at all and the reply is the same success.
ApiReply AccountService::logout(const QByteArray &userToken, const QString &language)
{
    // Ending a session that is already gone is no failure: the client forgets
    // its token either way.
    if (!userToken.isEmpty()
        && m_store.removeSession(AccountCrypto::tokenDigest(userToken))
            != AccountStore::Outcome::Done)
        return failedReply(language);
    return ApiReply::ok(QJsonObject {
        { QStringLiteral("message"),
          say(language, QStringLiteral("已退出登录"), QStringLiteral("Logged out")) } });
}

} // namespace orvy::backend
