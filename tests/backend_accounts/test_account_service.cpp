// The account service through its routes, on a real SQLite file, with a clock
// the test moves.
#include "account_route_paths.h"
#include "account_test_support.h"
#include "accounts/account_service.h"
#include "core/api/records.h"
#include "fake_account_clock.h"

#include <QFile>
#include <QJsonArray>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>

#include <memory>
#include <vector>

using namespace orvy;
using namespace orvy::backend;

using namespace std::chrono_literals;

namespace {

QString messageOf(const ApiReply &reply)
{
    // A missing message reads as an empty string, so a test for a non-empty one also catches a
    // reply without any.
    return reply.body.toObject().value(QStringLiteral("message")).toString();
}

QJsonObject userOf(const ApiReply &reply)
{
    // Login, sign-in and theme replies hold the record under "user". The reply to GET me is the
    // record itself, so tests use its body directly.
    return reply.body.toObject().value(QStringLiteral("user")).toObject();
}

// Every member the launcher's user record reads, with the JSON type it insists
// on, and the launcher's own decoding of it.
void verifyUserRecordShape(const QJsonObject &user)
{
    // A check that fails in here returns from this function only: the test is marked as failed,
    // but the caller carries on with its next line.
    const UserRecord record = UserRecord::fromJson(user);
    QCOMPARE(record.username, user.value(QStringLiteral("username")).toString());
    QCOMPARE(record.points, user.value(QStringLiteral("points")).toInt());
    QCOMPARE(record.cycleDay, user.value(QStringLiteral("cycle_day")).toInt());
    QCOMPARE(record.nextReward, user.value(QStringLiteral("next_reward")).toInt());
    QCOMPARE(record.refundSeconds, user.value(QStringLiteral("refund_seconds")).toInt());
    // No colour is an empty optional on one side and a JSON null on the other; both become an
    // empty string and compare equal.
    QCOMPARE(record.themeColor.value_or(QString()),
             user.value(QStringLiteral("theme_color")).toString());
    // The comparisons above are not enough for these: toInt() turns a string or a missing member
    // into 0, which could match a record that also fell back to 0. Qt reports JSON numbers as
    // double, whole ones included.
    for (const char *name : { "points", "consecutive_days", "cycle_day", "cycle_days",
                              "next_reward", "refund_seconds", "theme_paid" })
        QVERIFY2(user.value(QLatin1String(name)).isDouble(), name);
    QVERIFY(user.value(QStringLiteral("username")).isString());
    QVERIFY(user.value(QStringLiteral("today_signed")).isBool());
    for (const char *name : { "theme_color", "last_sign_in" }) {
        const QJsonValue value = user.value(QLatin1String(name));
        // null is allowed but a missing member is not: that reads as undefined, for which isNull()
        // is false.
        QVERIFY2(value.isString() || value.isNull(), name);
    }
}

} // namespace

// Each test gets its own directory, clock, service and routes from init(), and cleanup() takes
// them down again. Requests go through the recorded handlers and replies are checked as the
// launcher would see them, so the whole path from request to database is covered without a
// network. Names such as "target" can be used again in several tests because no two share a
// database.
class TestAccountService : public QObject
{
    Q_OBJECT

private:
    // Declared in order of dependence: the database lies in the directory, the service holds on to
    // the clock, and the handlers call the service. They have to go in the reverse order.
    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<FakeAccountClock> m_clock;
    std::unique_ptr<AccountService> m_service;
    std::unique_ptr<RecordingRoutes> m_routes;

    QString databasePath() const
    {
        // The .ORVY folder is not made here, so opening the service on a fresh directory also
        // checks that it creates the folder.
        return m_dir->filePath(QStringLiteral(".ORVY/accounts.sqlite"));
    }

    // A test with its own throttle or session lifetime calls this again, which replaces the
    // service that init() started.
    void startService(LoginThrottlePolicy throttle = LoginThrottlePolicy(),
                      std::chrono::hours sessionLifetime = std::chrono::hours(24 * 7))
    {
        AccountService::Options options;
        // Nearly every test registers and logs in, and each of these hashes a password; the lowest
        // cost keeps the whole run short.
        options.hashCost = AccountCrypto::HashCost::minimum();
        options.throttle = throttle;
        options.sessionLifetime = sessionLifetime;
        startServiceWith(options);
    }

    void startServiceWith(const AccountService::Options &options)
    {
        // Handlers go before the service they call. The service has to go before its successor is
        // made: a plain assignment would build the new one first and have both on the same file.
        // The directory and the clock stay, so accounts carry over.
        m_routes.reset();
        m_service.reset();
        m_service = std::make_unique<AccountService>(databasePath(), *m_clock, options);
        QString error;
        QVERIFY2(m_service->open(&error), qPrintable(error));
        m_routes = std::make_unique<RecordingRoutes>();
        registerAccountRoutes(*m_routes, *m_service);
    }

    QJsonObject registrationBody(const QString &username, const QString &password)
    {
        // A captcha is spent by one attempt, so each body needs a fresh one. The answer filled in
        // is the right one; tests that want a refusal change it afterwards.
        const ApiReply captcha = m_routes->call("GET", kCaptcha);
        const QJsonObject question = captcha.body.toObject();
        return QJsonObject {
            { QStringLiteral("username"), username },
            { QStringLiteral("password"), password },
            { QStringLiteral("captchaId"), question.value(QStringLiteral("id")).toString() },
            { QStringLiteral("captcha"),
              QString::number(
                  solveCaptcha(question.value(QStringLiteral("question")).toString())) },
        };
    }

    ApiReply registerUser(const QString &username, const QString &password)
    {
        // The body is built first, which already makes one request for the captcha before this
        // one.
        return m_routes->call("POST", kRegister, registrationBody(username, password));
    }

    ApiReply login(const QString &username, const QString &password)
    {
        return m_routes->call(
            "POST", kLogin,
            { { QStringLiteral("username"), username }, { QStringLiteral("password"), password } });
    }

    // A registered, logged-in user; answers the session token.
    QByteArray newUser(const QString &username, const QString &password = QStringLiteral("secret"))
    {
        const ApiReply registered = registerUser(username, password);
        // Only a warning, because QVERIFY and QCOMPARE return without a value and cannot be used
        // in a function that returns one. If the registration fails, so does the login, and the
        // token comes back empty.
        if (registered.status != 200)
            qWarning() << "registration failed" << registered.body;
        const ApiReply loggedIn = login(username, password);
        // Without a session_token in the reply this is an empty array, so tests that depend on the
        // token check it or see a 401 soon after.
        return loggedIn.body.toObject()
            .value(QStringLiteral("session_token"))
            .toString()
            .toLatin1();
    }

    // Signs in on `days` consecutive days starting today, ending on the last of them.
    qint64 signInDays(const QByteArray &token, int days)
    {
        qint64 points = 0;
        for (int day = 0; day < days; ++day) {
            // The clock is not moved before the first sign-in, so 3 days move it twice and leave
            // it on the third day, already signed.
            if (day > 0)
                m_clock->advanceDays(1);
            const ApiReply reply = m_routes->call("POST", kSignIn, {}, token);
            // The balance after the latest sign-in, not a sum made here; with 0 days no request is
            // sent and the result is 0.
            points = userOf(reply).value(QStringLiteral("points")).toInteger();
        }
        return points;
    }

    ApiReply changeTheme(const QByteArray &token, const QString &color)
    {
        return m_routes->call("POST", kTheme, { { QStringLiteral("color"), color } }, token);
    }

private Q_SLOTS:
    // Qt Test calls this before each test slot and before each row of a table, so rows cannot see
    // one another's accounts.
    void init()
    {
        m_dir = std::make_unique<QTemporaryDir>();
        QVERIFY(m_dir->isValid());
        // Nine in the morning leaves 15 hours to midnight; the tests that stay within the day or
        // step over its end count on that.
        m_clock = std::make_unique<FakeAccountClock>(QDateTime(QDate(2026, 3, 10), QTime(9, 0)));
        startService();
    }

    void cleanup()
    {
        // Handlers first, then the service, so that its database is closed before the directory
        // under it is deleted. The clock outlives the service that refers to it.
        m_routes.reset();
        m_service.reset();
        m_clock.reset();
        m_dir.reset();
    }

    void registersAllRoutes()
    {
        // Only the presence of the handlers is checked; what they answer is left to the tests
        // below.
        for (const auto &[method, path] :
             std::initializer_list<std::pair<QByteArray, QString>> { { "GET", kCaptcha },
                                                                     { "POST", kRegister },
                                                                     { "POST", kLogin },
                                                                     { "GET", kMe },
                                                                     { "POST", kSignIn },
                                                                     { "POST", kTheme },
                                                                     { "POST", kLogout } })
            QVERIFY2(m_routes->has(method, path), qPrintable(path));
    }

    void fullPath()
    {
        const ApiReply captcha = m_routes->call("GET", kCaptcha);
        QCOMPARE(captcha.status, 200);
        // Decoded with the launcher's own reader, so a renamed member would be noticed here.
        const CaptchaInfo info = CaptchaInfo::fromJson(captcha.body.toObject());
        QVERIFY(!info.id.isEmpty());
        QVERIFY(solveCaptcha(captcha.body.toObject().value(QStringLiteral("question")).toString())
                >= 0);

        QCOMPARE(registerUser(QStringLiteral("Alice"), QStringLiteral("pw")).status, 200);
        const ApiReply loggedIn = login(QStringLiteral("Alice"), QStringLiteral("pw"));
        QCOMPARE(loggedIn.status, 200);
        const QByteArray token
            = loggedIn.body.toObject().value(QStringLiteral("session_token")).toString().toLatin1();
        QVERIFY(!token.isEmpty());

        const ApiReply me = m_routes->call("GET", kMe, {}, token);
        QCOMPARE(me.status, 200);
        const QJsonObject user = me.body.toObject();
        verifyUserRecordShape(user);
        // The name comes back with the capital it was registered with, though names are compared
        // without regard to case.
        QCOMPARE(user.value(QStringLiteral("username")).toString(), QStringLiteral("Alice"));
        QCOMPARE(user.value(QStringLiteral("points")).toInt(), 0);
        // A new account stands before day 1, worth 10, and has no streak yet.
        QCOMPARE(user.value(QStringLiteral("cycle_day")).toInt(), 1);
        QCOMPARE(user.value(QStringLiteral("cycle_days")).toInt(), 30);
        QCOMPARE(user.value(QStringLiteral("next_reward")).toInt(), 10);
        QCOMPARE(user.value(QStringLiteral("today_signed")).toBool(), false);
        // null, not an empty string, stands for a user who has not chosen a colour.
        QVERIFY(user.value(QStringLiteral("theme_color")).isNull());

        const ApiReply signedIn = m_routes->call("POST", kSignIn, {}, token);
        QCOMPARE(signedIn.status, 200);
        QCOMPARE(signedIn.body.toObject().value(QStringLiteral("reward")).toInt(), 10);
        verifyUserRecordShape(userOf(signedIn));
        // The record in the reply already holds the new balance, so the launcher need not ask
        // again after signing in.
        QCOMPARE(userOf(signedIn).value(QStringLiteral("points")).toInt(), 10);
        QCOMPARE(userOf(signedIn).value(QStringLiteral("today_signed")).toBool(), true);
        QCOMPARE(userOf(signedIn).value(QStringLiteral("last_sign_in")).toString(),
                 QStringLiteral("2026-03-10"));

        // Given in lower case with a hash, to see it stored in the normal form 4A90D9. This colour
        // is free, which is why the 10 points stay.
        const ApiReply theme = changeTheme(token, QStringLiteral("#4a90d9"));
        QCOMPARE(theme.status, 200);
        QCOMPARE(theme.body.toObject().value(QStringLiteral("refunded")).toInt(), 0);
        QCOMPARE(userOf(theme).value(QStringLiteral("theme_color")).toString(),
                 QStringLiteral("4A90D9"));
        QCOMPARE(userOf(theme).value(QStringLiteral("points")).toInt(), 10);

        QCOMPARE(m_routes->call("POST", kLogout, {}, token).status, 200);
        const ApiReply after = m_routes->call("GET", kMe, {}, token);
        // Logging out ends the session on the server: the token that worked a moment ago is now
        // turned away.
        QCOMPARE(after.status, 401);
        QVERIFY(!messageOf(after).isEmpty());
    }

    void requestsWithoutUserAreRefused_data()
    {
        QTest::addColumn<QByteArray>("method");
        QTest::addColumn<QString>("path");
        QTest::addColumn<QByteArray>("token");
        // A null token means that the header is not sent at all, while the next row sends one that
        // matches no session.
        QTest::newRow("me, no token") << QByteArray("GET") << kMe << QByteArray();
        QTest::newRow("me, made-up token") << QByteArray("GET") << kMe << QByteArray("abc");
        QTest::newRow("signin, no token") << QByteArray("POST") << kSignIn << QByteArray();
        QTest::newRow("theme, quoted token")
            << QByteArray("POST") << kTheme << QByteArray("' OR '1'='1");
    }

    void requestsWithoutUserAreRefused()
    {
        QFETCH(QByteArray, method);
        QFETCH(QString, path);
        QFETCH(QByteArray, token);
        // An account and a session have to exist here. On empty tables the quoted token would find
        // nothing even if it were pasted into the SQL text, and the row would prove nothing.
        newUser(QStringLiteral("someone"));
        // The colour is a valid one, so a refusal of the theme request has to come from the token.
        // For GET the body is dropped by start().
        const ApiReply reply = m_routes->call(
            method, path, { { QStringLiteral("color"), QStringLiteral("E74C3C") } }, token);
        QCOMPARE(reply.status, 401);
        QCOMPARE(messageOf(reply), QStringLiteral("请先登录"));
    }

    void signInAcrossDays_data()
    {
        // An empty list still means one sign-in, made before the first move of the clock.
        QTest::addColumn<QList<qint64>>(
            "stepsSeconds"); // clock moves before each sign-in after the first
        QTest::addColumn<int>("points");
        QTest::addColumn<int>("consecutiveDays");
        QTest::addColumn<int>("cycleDay");
        QTest::addColumn<int>("lastReward");

        const qint64 day = 86400;
        QTest::newRow("one day") << QList<qint64> {} << 10 << 1 << 1 << 10;
        QTest::newRow("next day") << QList<qint64> { day } << 21 << 2 << 2 << 11;
        // 10 + 11 + 12 = 33 points, the last reward being 12.
        QTest::newRow("three days") << QList<qint64> { day, day } << 33 << 3 << 3 << 12;
        // 10 and 11 on the first two days, then a day left out: the streak starts over at 10, and
        // the 21 points already earned are kept, making 31.
        QTest::newRow("missed a day") << QList<qint64> { day, 2 * day } << 31 << 1 << 1 << 10;
        // 09:00 to 23:59:59 the same day, then one second later: a new day.
        QTest::newRow("midnight boundary")
            << QList<qint64> { 15 * 3600 - 1, 1 } << 21 << 2 << 2 << 11;
    }

    void signInAcrossDays()
    {
        QFETCH(QList<qint64>, stepsSeconds);
        const QByteArray token = newUser(QStringLiteral("walker"));
        // The first sign-in happens at 09:00 on the starting day, before any step is taken.
        ApiReply last = m_routes->call("POST", kSignIn, {}, token);
        for (const qint64 step : stepsSeconds) {
            m_clock->advanceSeconds(step);
            const ApiReply reply = m_routes->call("POST", kSignIn, {}, token);
            // A sign-in refused for the day must not become the result. In the midnight row the
            // one at 23:59:59 is such a case; the next, a second later, earns 11, and the totals
            // are read from that one.
            if (messageOf(reply) != AccountService::alreadySignedMessage())
                last = reply;
        }
        const QJsonObject user = userOf(last);
        QTEST(user.value(QStringLiteral("points")).toInt(), "points");
        QTEST(user.value(QStringLiteral("consecutive_days")).toInt(), "consecutiveDays");
        QTEST(user.value(QStringLiteral("cycle_day")).toInt(), "cycleDay");
        // The reward stands beside the user record in the reply, not inside it.
        QTEST(last.body.toObject().value(QStringLiteral("reward")).toInt(), "lastReward");
    }

    void secondSignInSameDayChangesNothing_data()
    {
        QTest::addColumn<QString>("language");
        QTest::newRow("zh") << QStringLiteral("zh-CN");
        QTest::newRow("en") << QStringLiteral("en");
    }

    void secondSignInSameDayChangesNothing()
    {
        QFETCH(QString, language);
        const QByteArray token = newUser(QStringLiteral("twice"));
        QCOMPARE(m_routes->call("POST", kSignIn, {}, token, language).status, 200);
        m_clock->advanceSeconds(3600 * 14); // 23:00, still the same day
        const ApiReply again = m_routes->call("POST", kSignIn, {}, token, language);
        // Signing in twice is not an error: the status stays 200, and the message is what tells
        // the two cases apart.
        QCOMPARE(again.status, 200);
        // The same text is expected in both rows, so this message does not follow the language of
        // the request.
        QCOMPARE(messageOf(again), QStringLiteral("今日已签到"));
        QCOMPARE(userOf(again).value(QStringLiteral("points")).toInt(), 10);
        // Read again through GET me, to see that the stored record was left alone and not just the
        // reply.
        const QJsonObject me = m_routes->call("GET", kMe, {}, token).body.toObject();
        QCOMPARE(me.value(QStringLiteral("points")).toInt(), 10);
        QCOMPARE(me.value(QStringLiteral("consecutive_days")).toInt(), 1);
        // What day 2 will pay tomorrow; today's 10 has been taken.
        QCOMPARE(me.value(QStringLiteral("next_reward")).toInt(), 11);
    }

    void cycleStartsAgainAfterThirtyDays()
    {
        // 31 sign-ins move the clock 30 days on, well past the usual seven-day session. With a
        // lifetime of 60 days the one token lasts to the end.
        startService(LoginThrottlePolicy(), std::chrono::hours(24 * 60));
        const QByteArray token = newUser(QStringLiteral("faithful"));
        const qint64 points = signInDays(token, 31);
        // 10 + 11 + ... + 39, then day 1 of the next cycle.
        QCOMPARE(points, qint64(735 + 10));
        const QJsonObject me = m_routes->call("GET", kMe, {}, token).body.toObject();
        // The streak runs on to 31 while the cycle day goes back to 1; the two must not be mixed
        // up.
        QCOMPARE(me.value(QStringLiteral("consecutive_days")).toInt(), 31);
        QCOMPARE(me.value(QStringLiteral("cycle_day")).toInt(), 1);
        QCOMPARE(me.value(QStringLiteral("next_reward")).toInt(), 11);
    }

    void missedDayShowsBrokenStreak()
    {
        const QByteArray token = newUser(QStringLiteral("absent"));
        signInDays(token, 3);
        // The clock stands on the third signed day, so two days on leave exactly one day without a
        // sign-in.
        m_clock->advanceDays(2);
        const QJsonObject me = m_routes->call("GET", kMe, {}, token).body.toObject();
        // No sign-in has happened since the gap, so the zero is worked out from the date when the
        // record is read, not stored by a later request.
        QCOMPARE(me.value(QStringLiteral("consecutive_days")).toInt(), 0);
        QCOMPARE(me.value(QStringLiteral("cycle_day")).toInt(), 1);
        QCOMPARE(me.value(QStringLiteral("next_reward")).toInt(), 10);
        QCOMPARE(me.value(QStringLiteral("today_signed")).toBool(), false);
    }

    // Each list has one entry per step. The minutes count from the end of the sign-ins and not
    // from the step before. A refund of 0 beside a 400 is a filler, as refunds are compared for
    // accepted purchases only.
    void themePurchases_data()
    {
        QTest::addColumn<int>("signInDays");
        QTest::addColumn<QStringList>("steps"); // "minutes:colour"
        QTest::addColumn<QList<int>>("statuses");
        QTest::addColumn<QList<int>>("refunds");
        QTest::addColumn<QList<int>>("pointsAfter");
        QTest::addColumn<QList<int>>("refundSeconds");

        // Five days of sign-in give 10 + 11 + 12 + 13 + 14 = 60 points.
        QTest::newRow("free blue costs nothing")
            << 1 << QStringList { "0:4A90D9" } << QList<int> { 200 } << QList<int> { 0 }
            << QList<int> { 10 } << QList<int> { 0 };
        // 10 points against a price of 50: the purchase is refused and the balance stays.
        QTest::newRow("too few points for a preset")
            << 1 << QStringList { "0:E74C3C" } << QList<int> { 400 } << QList<int> { 0 }
            << QList<int> { 10 } << QList<int> { 0 };
        // 60 - 50 = 10. Ten minutes later 40 come back for the first colour, and 10 + 40 - 50 = 0.
        // The new purchase opens its own full hour.
        QTest::newRow("preset then preset within the hour")
            << 5 << QStringList { "0:E74C3C", "10:27AE60" } << QList<int> { 200, 200 }
            << QList<int> { 0, 40 } << QList<int> { 10, 0 } << QList<int> { 3600, 3600 };
        // At 59 minutes the refund still applies: 10 + 40 - 0 = 50. The free colour ends the
        // window, hence 0 seconds afterwards.
        QTest::newRow("preset then free blue refunds")
            << 5 << QStringList { "0:#e74c3c", "59:4a90d9" } << QList<int> { 200, 200 }
            << QList<int> { 0, 40 } << QList<int> { 10, 50 } << QList<int> { 3600, 0 };
        // At exactly 60 minutes nothing comes back, and the 10 points left do not pay for a
        // 50-point colour.
        QTest::newRow("refund window over")
            << 5 << QStringList { "0:E74C3C", "60:27AE60" } << QList<int> { 200, 400 }
            << QList<int> { 0, 0 } << QList<int> { 10, 10 } << QList<int> { 3600, 0 };
        // Even with the refund there are only 10 + 40 = 50 points for a price of 150. The refund
        // must not be paid out on its own: the balance stays at 10 and the window runs on, 3600 -
        // 300 = 3300.
        QTest::newRow("refund not enough for custom, nothing charged")
            << 5 << QStringList { "0:E74C3C", "5:123456" } << QList<int> { 200, 400 }
            << QList<int> { 0, 0 } << QList<int> { 10, 10 } << QList<int> { 3600, 3300 };
        // Lower case is the same colour after normalising. It neither charges nor refunds, and it
        // does not restart the hour: a minute later 3600 - 60 = 3540 seconds remain.
        QTest::newRow("same colour again costs nothing")
            << 5 << QStringList { "0:E74C3C", "1:e74c3c" } << QList<int> { 200, 200 }
            << QList<int> { 0, 0 } << QList<int> { 10, 10 } << QList<int> { 3600, 3540 };
        // With 60 points in hand any of these could be paid for if it were taken as a colour, so
        // the 400 comes from the form of the text.
        QTest::newRow("malformed colours")
            << 5 << QStringList { "0:#12345", "0:GGGGGG", "0:##E74C3C", "0:E74C3C ", "0:" }
            << QList<int> { 400, 400, 400, 400, 400 } << QList<int> { 0, 0, 0, 0, 0 }
            << QList<int> { 60, 60, 60, 60, 60 } << QList<int> { 0, 0, 0, 0, 0 };
    }

    void themePurchases()
    {
        QFETCH(int, signInDays);
        QFETCH(QStringList, steps);
        QFETCH(QList<int>, statuses);
        QFETCH(QList<int>, refunds);
        QFETCH(QList<int>, pointsAfter);
        QFETCH(QList<int>, refundSeconds);

        const QByteArray token = newUser(QStringLiteral("painter"));
        // The fetched variable has the same name as the helper and hides it; this-> reaches the
        // function.
        this->signInDays(token, signInDays);
        int lastMinute = 0;
        for (int i = 0; i < steps.size(); ++i) {
            // The part before the first colon is the minute, and everything after it is the
            // colour, so "0:" gives an empty colour.
            const int minute = steps[i].section(u':', 0, 0).toInt();
            const QString color = steps[i].section(u':', 1);
            // The table holds minutes from the start while the clock moves by differences: "0" and
            // then "10" moves it by nothing and then by 600 seconds.
            m_clock->advanceSeconds(qint64(minute - lastMinute) * 60);
            lastMinute = minute;
            // Taken before the request, so that a refusal can be shown to have left the colour as
            // it was.
            const QJsonObject before = m_routes->call("GET", kMe, {}, token).body.toObject();
            const ApiReply reply = changeTheme(token, color);
            QCOMPARE(reply.status, statuses[i]);
            const QJsonObject me = m_routes->call("GET", kMe, {}, token).body.toObject();
            // Checked for refusals as well: a 400 must not have moved any points.
            QCOMPARE(me.value(QStringLiteral("points")).toInt(), pointsAfter[i]);
            QCOMPARE(me.value(QStringLiteral("refund_seconds")).toInt(), refundSeconds[i]);
            if (reply.status == 200) {
                QCOMPARE(reply.body.toObject().value(QStringLiteral("refunded")).toInt(),
                         refunds[i]);
                verifyUserRecordShape(userOf(reply));
                // The reply must carry the same record that GET me gives next. The fake clock does
                // not move in between, so even the remaining seconds have to agree.
                QCOMPARE(userOf(reply), me);
            } else {
                QVERIFY(!messageOf(reply).isEmpty());
                QCOMPARE(me.value(QStringLiteral("theme_color")),
                         before.value(QStringLiteral("theme_color")));
            }
        }
    }

    void refundSecondsCountDown()
    {
        const QByteArray token = newUser(QStringLiteral("counter"));
        // Five days give 60 points, enough for one preset colour at 50.
        signInDays(token, 5);
        QCOMPARE(changeTheme(token, QStringLiteral("9B59B6")).status, 200);
        const QDateTime bought = m_clock->now();
        // Both ends of the hour are covered: one second remains at 3599, and none at 3600.
        for (const auto &[elapsed, left] : std::initializer_list<std::pair<int, int>> {
                 { 0, 3600 }, { 1, 3599 }, { 600, 3000 }, { 3599, 1 }, { 3600, 0 } }) {
            // Set from the moment of purchase each time, so the steps do not add up.
            m_clock->set(bought.addSecs(elapsed));
            const QJsonObject me = m_routes->call("GET", kMe, {}, token).body.toObject();
            QCOMPARE(me.value(QStringLiteral("refund_seconds")).toInt(), left);
        }
    }

    void captchaRefusals_data()
    {
        // The word picks a branch in the test below, which spoils the registration in one way.
        QTest::addColumn<QString>("attempt");
        QTest::newRow("wrong answer") << "wrong";
        QTest::newRow("reused after a wrong answer") << "reuse-after-wrong";
        QTest::newRow("reused after success") << "reuse-after-success";
        QTest::newRow("expired") << "expired";
        QTest::newRow("unknown id") << "unknown";
        QTest::newRow("not a number") << "text";
    }

    void captchaRefusals()
    {
        QFETCH(QString, attempt);
        // Right in every respect to begin with, so the one thing a branch changes is what gets
        // refused.
        QJsonObject body = registrationBody(QStringLiteral("pupil"), QStringLiteral("pw"));
        const QString rightAnswer = body.value(QStringLiteral("captcha")).toString();
        const QString wrongAnswer = QString::number(rightAnswer.toInt() + 1);
        if (attempt == u"wrong") {
            body[QStringLiteral("captcha")] = wrongAnswer;
        } else if (attempt == u"reuse-after-wrong") {
            // The wrong answer goes out in a copy. The body sent at the end holds the right
            // answer, which must fail because the captcha is already spent.
            QJsonObject first = body;
            first[QStringLiteral("captcha")] = wrongAnswer;
            QCOMPARE(m_routes->call("POST", kRegister, first).status, 400);
        } else if (attempt == u"reuse-after-success") {
            QCOMPARE(m_routes->call("POST", kRegister, body).status, 200);
            // A new name, since the old one is now taken and would be refused for that reason. It
            // also gives the login at the end a name that should not exist.
            body[QStringLiteral("username")] = QStringLiteral("pupil2");
        } else if (attempt == u"expired") {
            // Exactly the lifetime of a captcha; at that moment it no longer counts.
            m_clock->advanceSeconds(5 * 60);
        } else if (attempt == u"unknown") {
            body[QStringLiteral("captchaId")] = QStringLiteral("'; DELETE FROM users;--");
        } else if (attempt == u"text") {
            body[QStringLiteral("captcha")] = QStringLiteral("twelve");
        }
        const ApiReply reply = m_routes->call("POST", kRegister, body);
        QCOMPARE(reply.status, 400);
        // The message has to speak of the captcha, because a 400 alone could come from another
        // rule.
        QVERIFY(messageOf(reply).contains(QStringLiteral("验证码")));
        // Whatever was refused, the name stays free.
        const QString name = body.value(QStringLiteral("username")).toString();
        // A 401 for the password just used shows that no account was made.
        QCOMPARE(login(name, QStringLiteral("pw")).status, 401);
    }

    void usernameRules_data()
    {
        QTest::addColumn<QString>("username");
        QTest::addColumn<int>("status");
        QTest::newRow("one character") << "a" << 200;
        QTest::newRow("twenty characters") << QString(20, u'x') << 200;
        // Sixty bytes in UTF-8, and still allowed: the limit of twenty counts characters, not
        // bytes.
        QTest::newRow("twenty Chinese characters") << QString(20, QChar(0x661F)) << 200;
        QTest::newRow("twenty-one characters") << QString(21, u'x') << 400;
        QTest::newRow("empty") << "" << 400;
        QTest::newRow("inner space") << "two words" << 400;
        QTest::newRow("leading space") << " lead" << 400;
        QTest::newRow("tab") << "tab\there" << 400;
        // U+3000 is a space too, though not an ASCII one, so a check for ' ' alone would let it
        // in.
        QTest::newRow("ideographic space") << QStringLiteral("全角\u3000空格") << 400;
        // Quotes and comment signs are ordinary characters in a name; the text has no space, which
        // would be refused.
        QTest::newRow("SQL quote and comment") << "x');DROP/**/TABLE--" << 200;
        // Both are wildcards in an SQL LIKE, but here they are just part of the name.
        QTest::newRow("percent and underscore") << "%_%" << 200;
        // Nothing that cannot be seen, so no name can pass for another.
        QTest::newRow("NUL") << QStringLiteral("ad") + QChar(0) + QStringLiteral("min") << 400;
        // Shown on screen, this name and the ones below could pass for "admin" or be drawn as
        // such, which is why the character is refused and not stripped.
        QTest::newRow("bell") << QStringLiteral("ad\u0007min") << 400;
        QTest::newRow("zero-width space") << QStringLiteral("ad\u200Bmin") << 400;
        QTest::newRow("zero-width joiner") << QStringLiteral("ad\u200Dmin") << 400;
        QTest::newRow("right-to-left override") << QStringLiteral("\u202Enimda") << 400;
        QTest::newRow("byte order mark") << QStringLiteral("ad\uFEFFmin") << 400;
        QTest::newRow("soft hyphen") << QStringLiteral("ad\u00ADmin") << 400;
        // Half of a surrogate pair is not a character and has no valid UTF-8 form.
        QTest::newRow("lone surrogate") << QStringLiteral("ad") + QChar(0xD800) << 400;
        QTest::newRow("unassigned") << QStringLiteral("ad\u0378min") << 400;
        QTest::newRow("noncharacter") << QStringLiteral("ad\uFFFFmin") << 400;
        // Seen and meant: all of these are names.
        QTest::newRow("full-width letters") << QStringLiteral("ＡＤＭＩＮ") << 200;
        // Stored as two UTF-16 units that belong together, so a check made unit by unit would
        // wrongly see lone surrogates here.
        QTest::newRow("emoji outside the first plane") << QStringLiteral("星\U0001F600") << 200;
        // e followed by U+0308 is joined into one character, so four code points go in and three
        // are kept.
        QTest::newRow("decomposed accent, kept composed") << QStringLiteral("Zoe\u0308") << 200;
    }

    void usernameRules()
    {
        QFETCH(QString, username);
        QFETCH(int, status);
        const ApiReply reply = registerUser(username, QStringLiteral("pw"));
        QCOMPARE(reply.status, status);
        // A refused name has no account to log into, so the rest applies to accepted ones only.
        if (status != 200) {
            QVERIFY(!messageOf(reply).isEmpty());
            return;
        }
        const ApiReply loggedIn = login(username, QStringLiteral("pw"));
        QCOMPARE(loggedIn.status, 200);
        // Composed but otherwise as typed: full-width letters stay full-width in the name shown,
        // although they count as plain ones when names are compared.
        QCOMPARE(userOf(loggedIn).value(QStringLiteral("username")).toString(),
                 username.normalized(QString::NormalizationForm_C));
    }

    void duplicateNamesIgnoreLetterCase_data()
    {
        QTest::addColumn<QString>("first");
        QTest::addColumn<QString>("second");
        QTest::newRow("lower then upper") << "alice"
                                          << "ALICE";
        QTest::newRow("mixed") << "Alice"
                               << "aLiCe";
        // Case is ignored beyond ASCII as well, which a plain ASCII lower-casing would miss.
        QTest::newRow("Cyrillic") << QStringLiteral("Юлия") << QStringLiteral("юЛИЯ");
        QTest::newRow("composed and decomposed")
            << QStringLiteral("Zoë") << QStringLiteral("zoe\u0308");
        // Letters that only look different are the same letters.
        QTest::newRow("full-width") << "admin" << QStringLiteral("ＡＤＭＩＮ");
        // The other way round from the row above: it must not matter which spelling came first.
        QTest::newRow("full-width first") << QStringLiteral("ａｄｍｉｎ") << "Admin";
        QTest::newRow("part full-width") << "admin" << QStringLiteral("aｄmin");
        // U+FB01 is the single character for "fi", so the two names differ in length and still
        // count as one.
        QTest::newRow("ligature") << "file" << QStringLiteral("\uFB01le");
        // U+2168 is one character for the numeral nine. It becomes "IX" when compared, and letter
        // case is ignored after that.
        QTest::newRow("roman numeral") << "IX" << QStringLiteral("\u2168");
        QTest::newRow("superscript digit") << "x2" << QStringLiteral("x\u00B2");
        // Letters outside the first plane, each taking two UTF-16 units, which have to be folded
        // to plain a, b and c.
        QTest::newRow("mathematical letters")
            << "abc" << QStringLiteral("\U0001D41A\U0001D41B\U0001D41C");
    }

    void duplicateNamesIgnoreLetterCase()
    {
        QFETCH(QString, first);
        QFETCH(QString, second);
        QCOMPARE(registerUser(first, QStringLiteral("one")).status, 200);
        const ApiReply duplicate = registerUser(second, QStringLiteral("two"));
        // 409 sets a taken name apart from the 400 given for a name or captcha that is not
        // acceptable.
        QCOMPARE(duplicate.status, 409);
        QVERIFY(!messageOf(duplicate).isEmpty());
        // The first account keeps its password; the other case logs into it.
        QCOMPARE(login(second, QStringLiteral("one")).status, 200);
        // The password from the refused registration must not have replaced the first one.
        QCOMPARE(login(first, QStringLiteral("two")).status, 401);
    }

    void passwordRules_data()
    {
        QTest::addColumn<QString>("password");
        QTest::addColumn<int>("status");
        QTest::newRow("empty") << "" << 400;
        QTest::newRow("one character") << "x" << 200;
        // Spaces in a password count: they are neither trimmed away nor taken for an empty one.
        QTest::newRow("spaces only") << "   " << 200;
        QTest::newRow("SQL") << "' OR 1=1;--" << 200;
        QTest::newRow("unicode") << QStringLiteral("密码 ☃") << 200;
    }

    void passwordRules()
    {
        QFETCH(QString, password);
        QFETCH(int, status);
        QCOMPARE(registerUser(QStringLiteral("keeper"), password).status, status);
        if (status == 200) {
            QCOMPARE(login(QStringLiteral("keeper"), password).status, 200);
            // One character more has to fail, which shows that the whole password is compared.
            QCOMPARE(login(QStringLiteral("keeper"), password + u'!').status, 401);
        }
    }

    void wrongPasswordAndUnknownNameLookAlike_data()
    {
        QTest::addColumn<QString>("language");
        QTest::newRow("zh") << QStringLiteral("zh-CN");
        QTest::newRow("en") << QStringLiteral("en");
    }

    void wrongPasswordAndUnknownNameLookAlike()
    {
        QFETCH(QString, language);
        newUser(QStringLiteral("real"), QStringLiteral("right"));
        // Built by hand because login() does not take a language.
        const auto attempt = [&](const QString &name, const QString &password) {
            return m_routes->call(
                "POST", kLogin,
                { { QStringLiteral("username"), name }, { QStringLiteral("password"), password } },
                {}, language);
        };
        // Both are the first failure for their name, so neither meets a delay or a lock that could
        // make the answers differ.
        const ApiReply wrong = attempt(QStringLiteral("real"), QStringLiteral("wrong"));
        const ApiReply unknown = attempt(QStringLiteral("ghost"), QStringLiteral("wrong"));
        QCOMPARE(wrong.status, 401);
        QCOMPARE(unknown.status, wrong.status);
        // The same status and the same words, so the reply does not reveal which names are
        // registered.
        QCOMPARE(messageOf(unknown), messageOf(wrong));
    }

    void repeatedFailuresLockTheName()
    {
        // The delay before a failed login is answered runs on a real timer, so it is cut to
        // milliseconds. The lock itself goes by the fake clock and keeps its normal length.
        LoginThrottlePolicy quick;
        quick.firstDelay = 1ms;
        quick.maxDelay = 5ms;
        startService(quick);
        newUser(QStringLiteral("target"), QStringLiteral("right"));
        // Each of these still gets a 401, including the one that reaches the count; the lock shows
        // from the next attempt on.
        for (int i = 0; i < quick.lockAfterFailures; ++i)
            QCOMPARE(login(QStringLiteral("target"), QStringLiteral("guess%1").arg(i)).status, 401);
        // Locked: even the right password is turned away, and so is an unknown
        // name at the same count, with the same answer.
        const ApiReply locked = login(QStringLiteral("TARGET"), QStringLiteral("right"));
        // Asked for in capitals, so the count has to be kept under the folded name. Otherwise each
        // spelling would bring a fresh set of guesses.
        QCOMPARE(locked.status, 429);
        for (int i = 0; i < quick.lockAfterFailures; ++i)
            login(QStringLiteral("nobody"), QStringLiteral("guess"));
        const ApiReply lockedUnknown = login(QStringLiteral("nobody"), QStringLiteral("guess"));
        QCOMPARE(lockedUnknown.status, 429);
        // An unknown name that was never locked would stand out, so it is counted and answered
        // just like a real one.
        QCOMPARE(messageOf(lockedUnknown), messageOf(locked));
        // Other names are not affected.
        newUser(QStringLiteral("bystander"), QStringLiteral("pw"));
        QCOMPARE(login(QStringLiteral("bystander"), QStringLiteral("pw")).status, 200);
        // After the window the right password works and clears the count.
        m_clock->advanceSeconds(quick.lockWindow.count());
        QCOMPARE(login(QStringLiteral("target"), QStringLiteral("right")).status, 200);
        // This would be the failure that locks the name again at once if the login before it had
        // not cleared the count; the 200 on the next line shows that it did.
        QCOMPARE(login(QStringLiteral("target"), QStringLiteral("wrong")).status, 401);
        QCOMPARE(login(QStringLiteral("target"), QStringLiteral("right")).status, 200);
    }

    void heldBackFailureDoesNotStallOthers()
    {
        LoginThrottlePolicy slow;
        // No free failures, so even the first wrong login is held back for three seconds.
        slow.freeFailures = 0;
        slow.firstDelay = 3s;
        slow.maxDelay = 3s;
        startService(slow);
        newUser(QStringLiteral("other"), QStringLiteral("pw"));
        // start() returns as soon as the handler has to wait, and the task kept here is the answer
        // still to come.
        QCoro::Task<ApiReply> heldBack
            = m_routes->start("POST", kLogin,
                              { { QStringLiteral("username"), QStringLiteral("victim") },
                                { QStringLiteral("password"), QStringLiteral("x") } });
        // While that answer waits on its timer, the server goes on answering.
        const QByteArray token = newUser(QStringLiteral("meanwhile"), QStringLiteral("pw"));
        QVERIFY(!token.isEmpty());
        QCOMPARE(m_routes->call("GET", kMe, {}, token).status, 200);
        // The registration, login and request above must take less than three real seconds for
        // this to hold; the minimum hash cost sees to that.
        QVERIFY(!heldBack.isReady());
        // The answer is late but still the usual one. Waiting for it also lets the handler finish
        // before cleanup() takes the service away.
        QCOMPARE(QCoro::waitFor(heldBack).status, 401);
    }

    void parallelWrongLoginsMeetTheLock_data()
    {
        QTest::addColumn<QString>("username");
        // Both rows must give the same counts, or the point at which the lock sets in would tell
        // which names exist.
        QTest::newRow("a registered name") << QStringLiteral("target");
        QTest::newRow("an unknown name") << QStringLiteral("nobody");
    }
    void parallelWrongLoginsMeetTheLock()
    {
        QFETCH(QString, username);
        LoginThrottlePolicy quick;
        quick.firstDelay = 1ms;
        quick.maxDelay = 5ms;
        startService(quick);
        newUser(QStringLiteral("target"), QStringLiteral("right"));
        // All sent before any is answered: each password check runs on a
        // worker thread, so without counting first every one would be checked.
        std::vector<QCoro::Task<ApiReply>> attempts;
        // Sixty attempts are far more than the lock allows, so most of them have to be turned
        // away.
        for (int i = 0; i < 60; ++i)
            attempts.push_back(m_routes->start(
                "POST", kLogin,
                { { QStringLiteral("username"), username },
                  { QStringLiteral("password"), QStringLiteral("guess%1").arg(i) } }));
        int checked = 0;
        int locked = 0;
        for (auto &attempt : attempts) {
            // While one task is waited for the event loop runs, so the others go on as well;
            // asking in order does not make them run in order.
            const int status = QCoro::waitFor(attempt).status;
            // The comparison adds 1 when true. Any other status is counted in neither sum and
            // makes the totals below fail.
            checked += status == 401;
            locked += status == 429;
        }
        // Exactly as many as the lock allows, and not one more: with a limit of 5 that is 5
        // refused after a check and 55 turned away.
        QCOMPARE(checked, quick.lockAfterFailures);
        QCOMPARE(locked, 60 - quick.lockAfterFailures);
    }

    void twoLoginsAtOnce()
    {
        registerUser(QStringLiteral("twin"), QStringLiteral("pw"));
        const QJsonObject credentials { { QStringLiteral("username"), QStringLiteral("twin") },
                                        { QStringLiteral("password"), QStringLiteral("pw") } };
        // Both are started before either is waited for, so the two logins overlap.
        QCoro::Task<ApiReply> first = m_routes->start("POST", kLogin, credentials);
        QCoro::Task<ApiReply> second = m_routes->start("POST", kLogin, credentials);
        const ApiReply a = QCoro::waitFor(first);
        const ApiReply b = QCoro::waitFor(second);
        QCOMPARE(a.status, 200);
        QCOMPARE(b.status, 200);
        const QByteArray tokenA
            = a.body.toObject().value(QStringLiteral("session_token")).toString().toLatin1();
        const QByteArray tokenB
            = b.body.toObject().value(QStringLiteral("session_token")).toString().toLatin1();
        // Each login gets its own session, and the second does not end the first, as the next two
        // requests show.
        QVERIFY(tokenA != tokenB);
        QCOMPARE(m_routes->call("GET", kMe, {}, tokenA).status, 200);
        QCOMPARE(m_routes->call("GET", kMe, {}, tokenB).status, 200);
        // One sign-in a day for the user, whichever session asks.
        QCOMPARE(m_routes->call("POST", kSignIn, {}, tokenA)
                     .body.toObject()
                     .value(QStringLiteral("reward"))
                     .toInt(),
                 10);
        QCOMPARE(messageOf(m_routes->call("POST", kSignIn, {}, tokenB)),
                 QStringLiteral("今日已签到"));
        // Logging out one session leaves the other.
        m_routes->call("POST", kLogout, {}, tokenA);
        // The token that logged out is refused while the other session of the same user goes on.
        QCOMPARE(m_routes->call("GET", kMe, {}, tokenA).status, 401);
        QCOMPARE(m_routes->call("GET", kMe, {}, tokenB).status, 200);
    }

    // A burst of logins and registrations queues for the password hashes
    // instead of running them all at once (each takes its own block of
    // memory): every one is answered, and rightly, and no more hashes ran
    // together than allowed.
    void hashesWaitTheirTurn()
    {
        AccountService::Options options;
        // Slow enough that hashes started together would overlap.
        options.hashCost = AccountCrypto::HashCost { 1, 4 * 1024 * 1024 };
        // With a limit of 1, two hashes running together would show up as a peak of 2.
        options.hashesAtOnce = 1;
        startServiceWith(options);
        // Confirms that the option reached the hasher, since the peak checked at the end means
        // nothing without it.
        QCOMPARE(m_service->passwordHasher().limit(), 1);

        const int users = 12;
        std::vector<QCoro::Task<ApiReply>> registrations;
        // Building each body fetches a captcha and waits for it, so registrations already started
        // can move on in the meantime.
        for (int i = 0; i < users; ++i)
            registrations.push_back(
                m_routes->start("POST", kRegister,
                                registrationBody(QStringLiteral("queued%1").arg(i),
                                                 QStringLiteral("pw%1").arg(i))));
        for (auto &registration : registrations)
            QCOMPARE(QCoro::waitFor(registration).status, 200);

        std::vector<QCoro::Task<ApiReply>> logins;
        // Two logins per name, one right and one wrong. That stays within the two free failures,
        // so neither the delay nor the lock interferes.
        for (int i = 0; i < 2 * users; ++i) {
            // Every other one with a wrong password, which must still fail.
            const int user = i / 2;
            // For i = 5 the user is 2 and the password "pw3", where "pw2" would be right; for i =
            // 4 it is "pw2".
            const QString password = QStringLiteral("pw%1").arg(i % 2 == 0 ? user : user + 1);
            logins.push_back(m_routes->start(
                "POST", kLogin,
                { { QStringLiteral("username"), QStringLiteral("queued%1").arg(user) },
                  { QStringLiteral("password"), password } }));
        }
        for (int i = 0; i < 2 * users; ++i) {
            const ApiReply reply = QCoro::waitFor(logins[size_t(i)]);
            // Answers are matched to their requests by index, so a result handed to the wrong
            // waiting login would show here.
            QCOMPARE(reply.status, i % 2 == 0 ? 200 : 401);
            if (reply.status == 200)
                QCOMPARE(userOf(reply).value(QStringLiteral("username")).toString(),
                         QStringLiteral("queued%1").arg(i / 2));
        }
        // The peak over all twelve registrations and twenty-four logins. It must be 1 and not 0,
        // so the hashes did pass through this queue.
        QCOMPARE(m_service->passwordHasher().mostAtOnce(), 1);
    }

    void twoRegistrationsOfOneNameAtOnce()
    {
        // The names differ in case alone. Each request has its own captcha, so neither can be
        // refused for that.
        QCoro::Task<ApiReply> first = m_routes->start(
            "POST", kRegister, registrationBody(QStringLiteral("race"), QStringLiteral("a")));
        QCoro::Task<ApiReply> second = m_routes->start(
            "POST", kRegister, registrationBody(QStringLiteral("RACE"), QStringLiteral("b")));
        QList<int> statuses { QCoro::waitFor(first).status, QCoro::waitFor(second).status };
        // Either may win the race, so the order is taken out before comparing.
        std::sort(statuses.begin(), statuses.end());
        // The extra parentheses keep the comma in the braces from splitting the macro's arguments.
        QCOMPARE(statuses, (QList<int> { 200, 409 }));
    }

    void sqlMetacharactersInEveryField()
    {
        // No space in it, since the name rules would refuse one before it got anywhere near the
        // database.
        const QString name = QStringLiteral("o'k\";--");
        const QString password = QStringLiteral("'); DROP TABLE users; --");
        QJsonObject body = registrationBody(name, password);
        // A space after the right answer is tolerated, so this registration succeeds.
        body[QStringLiteral("captcha")]
            = body.value(QStringLiteral("captcha")).toString() + QStringLiteral(" ");
        QCOMPARE(m_routes->call("POST", kRegister, body).status, 200);
        const ApiReply loggedIn = login(name, password);
        QCOMPARE(loggedIn.status, 200);
        const QByteArray token
            = loggedIn.body.toObject().value(QStringLiteral("session_token")).toString().toLatin1();
        QCOMPARE(login(QStringLiteral("' OR '1'='1"), QStringLiteral("' OR '1'='1")).status, 401);
        // The name is real, so the password text alone has to fail the check.
        QCOMPARE(login(name, QStringLiteral("' OR '1'='1")).status, 401);
        // It starts with a valid colour, so a check that looked only at the first six digits would
        // accept it.
        QCOMPARE(
            changeTheme(token, QStringLiteral("E74C3C'; UPDATE users SET points=999;--")).status,
            400);
        QCOMPARE(m_routes->call("GET", kMe, {}, QByteArray("x' OR 1=1 --")).status, 401);
        // Read back last: the name is kept character for character and the points are still 0, so
        // none of the texts above ran as SQL.
        const QJsonObject me = m_routes->call("GET", kMe, {}, token).body.toObject();
        QCOMPARE(me.value(QStringLiteral("username")).toString(), name);
        QCOMPARE(me.value(QStringLiteral("points")).toInt(), 0);
    }

    void malformedBodiesAreRefused_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QByteArray>("body");
        QTest::newRow("login not JSON") << kLogin << QByteArray("username=a&password=b");
        // Valid JSON, but not an object.
        QTest::newRow("login array") << kLogin << QByteArray("[]");
        // The member is there but has the wrong type; it is refused, not turned into the text "5".
        QTest::newRow("login number name")
            << kLogin << QByteArray(R"({"username": 5, "password": "x"})");
        QTest::newRow("register object password")
            << kRegister << QByteArray(R"({"username": "a", "password": {}})");
        QTest::newRow("theme number colour") << kTheme << QByteArray(R"({"color": 4887769})");
        QTest::newRow("theme empty body") << kTheme << QByteArray();
    }

    void malformedBodiesAreRefused()
    {
        QFETCH(QString, path);
        QFETCH(QByteArray, body);
        // start() wraps an object into valid JSON, so these bytes go to the handler directly.
        // rawRequest() asks in English, which is why the message below is English.
        const ApiReply reply = QCoro::waitFor(
            m_routes->handler("POST", path)(m_routes->rawRequest("POST", path, body)));
        // No token is sent, and the theme rows still give 400 instead of 401: the body is looked
        // at before the session.
        QCOMPARE(reply.status, 400);
        QCOMPARE(messageOf(reply), QStringLiteral("The request body is malformed"));
    }

    void sessionsExpireAfterAWeek()
    {
        const QByteArray token = newUser(QStringLiteral("sleeper"));
        m_clock->advanceDays(7);
        // One second short of the week.
        m_clock->advanceSeconds(-1);
        QCOMPARE(m_routes->call("GET", kMe, {}, token).status, 200);
        m_clock->advanceSeconds(1);
        // Exactly a week after the login the session is over. The request a second earlier did not
        // prolong it.
        QCOMPARE(m_routes->call("GET", kMe, {}, token).status, 401);
    }

    void accountsSurviveARestart()
    {
        const QByteArray token = newUser(QStringLiteral("stayer"), QStringLiteral("pw"));
        signInDays(token, 2);
        // A new service on the same file with the same clock. The old token still has to work, so
        // sessions are kept in the database and not just in memory.
        startService();
        const ApiReply me = m_routes->call("GET", kMe, {}, token);
        QCOMPARE(me.status, 200);
        // 10 + 11 from the two sign-ins made before the restart.
        QCOMPARE(me.body.toObject().value(QStringLiteral("points")).toInt(), 21);
        QCOMPARE(login(QStringLiteral("stayer"), QStringLiteral("pw")).status, 200);
    }

    void nothingSecretIsStoredInTheClear()
    {
        // Long and distinctive, so finding it in the file could not be chance.
        const QString password = QStringLiteral("correct-horse-battery");
        const QByteArray token = newUser(QStringLiteral("private"), password);
        QVERIFY(!token.isEmpty());
        m_routes.reset();
        m_service.reset(); // close the database so every byte is in the file
        QFile file(databasePath());
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray bytes = file.readAll();
        // The name and the start of a hash have to be found first; without them the two checks
        // that follow would pass on an empty or wrong file.
        QVERIFY(bytes.contains("private"));
        QVERIFY(bytes.contains("$argon2id$"));
        QVERIFY(!bytes.contains(password.toUtf8()));
        // The token works like a password while the session lasts, so it must not be readable in
        // the file either.
        QVERIFY(!bytes.contains(token));
        // Neither the group nor others may read the file: of the two permission bits picked out
        // here, none may be set.
        QCOMPARE(file.permissions() & (QFileDevice::ReadOther | QFileDevice::ReadGroup),
                 QFileDevice::Permissions());
    }
};

QTEST_GUILESS_MAIN(TestAccountService)
#include "test_account_service.moc"
