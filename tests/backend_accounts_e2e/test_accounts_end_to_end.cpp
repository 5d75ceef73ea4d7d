// The accounts as the launcher meets them: the real backend program, over
// HTTP, with its clock moved through the offset file.
#include "../backend_accounts/account_route_paths.h"
#include "../backend_accounts/captcha_answer.h"
#include "support/backend_process.h"

#include <QDirIterator>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>

#include <qcoro/qcorotask.h>

#include <memory>

using namespace orvy;

namespace {

QJsonObject credentials(const QString &username, const QString &password)
{
    return { { QStringLiteral("username"), username }, { QStringLiteral("password"), password } };
}

// Gives an empty token when the answer carries none, as after a refused login; accountRequest then
// leaves the user header out.
QByteArray sessionTokenOf(const HttpResult &answer)
{
    return answer.json[QStringLiteral("session_token")].toString().toLatin1();
}

// A missing message reads as an empty string, which is what the checks for a non-empty message
// rely on.
QString messageOf(const HttpResult &answer)
{
    return answer.json[QStringLiteral("message")].toString();
}

// Sign-in and theme answers nest the account under "user". The account route itself puts the same
// fields at the top level, so its answer goes through me() instead.
QJsonObject userOf(const HttpResult &answer)
{
    return answer.json[QStringLiteral("user")].toObject();
}

// What an account route is sent besides its path: a JSON object on POST, and
// the signed-in user's token when there is one.
struct AccountRequest
{
    // Stays empty unless the method is POST.
    QByteArray body;
    OrvyTest::HeaderList headers;
};

// Shared by request() and call(), so that both put the same bytes and headers on the wire. A body
// given with any method but POST is dropped, and a POST without one sends an empty object, "{}".
AccountRequest accountRequest(const QByteArray &method, const QJsonObject &body,
                              const QByteArray &userToken)
{
    AccountRequest request;
    if (method == "POST") {
        request.body = QJsonDocument(body).toJson(QJsonDocument::Compact);
        request.headers.append({ QByteArray("Content-Type"), QByteArray("application/json") });
    }
    // No token means no header at all rather than an empty one.
    if (!userToken.isEmpty())
        request.headers.append({ QByteArray("X-User-Token"), userToken });
    return request;
}

} // namespace

// Drives one backend through every test, so accounts, sessions and the moved clock carry over from
// one slot to the next. Each test therefore registers usernames of its own, and the clock is only
// ever moved forward. Tests change state through call() and the helpers built on it, and compare
// the numbers in the answers. Passwords and session tokens collected on the way are searched for
// at the end in the program's output and its home folder, so a new test should obtain them through
// registerUser() and login(), or pass them to remember().
class TestAccountsEndToEnd : public QObject
{
    Q_OBJECT

private:
    // Made in initTestCase and dropped in cleanupTestCase; the clock helpers take the home path
    // from it, so they need it to exist.
    std::unique_ptr<BackendProcess> m_backend;
    // How far the backend's accounts clock is moved, in seconds; it reads the
    // number from a file in its home, so a restart keeps the moved clock.
    qint64 m_clockOffsetSeconds = 0;
    // Every password and token handed out, to look for afterwards on disk.
    QList<QByteArray> m_secrets;

    QString clockOffsetFile() const { return m_backend->home() + QStringLiteral("/clock-offset"); }

    // Takes the whole offset, not a step, and replaces what the file held. The member is the copy
    // that startBackend() writes again.
    void setClockOffsetSeconds(qint64 seconds)
    {
        m_clockOffsetSeconds = seconds;
        QFile file(clockOffsetFile());
        if (file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            file.write(QByteArray::number(seconds));
    }
    // Steps add up over the whole run: fullPath alone moves the clock by four days, 600 and 3600
    // seconds, which leaves an offset of 349800 for the tests after it.
    void advanceClockSeconds(qint64 seconds)
    {
        setClockOffsetSeconds(m_clockOffsetSeconds + seconds);
    }
    // Widened before multiplying, since 86400 times the days would overflow an int from 24856 days
    // on.
    void advanceClockDays(int days) { advanceClockSeconds(qint64(days) * 86400); }

    // The offset file is written before the program starts, so it is there from the first read.
    // The first start writes 0; a later one writes the offset reached so far.
    bool startBackend()
    {
        setClockOffsetSeconds(m_clockOffsetSeconds);
        QProcessEnvironment clock;
        clock.insert(QStringLiteral("ORVY_BACKEND_CLOCK_OFFSET_FILE"), clockOffsetFile());
        return m_backend->start(clock);
    }

    // Starts a request; several may be in flight at once.
    QCoro::Task<HttpResult> request(const QByteArray &method, const QString &path,
                                    const QJsonObject &body = {}, const QByteArray &userToken = {})
    {
        const AccountRequest sent = accountRequest(method, body, userToken);
        return m_backend->request(method, path, sent.body, sent.headers);
    }

    // The blocking form of request(): it comes back with the finished answer.
    HttpResult call(const QByteArray &method, const QString &path, const QJsonObject &body = {},
                    const QByteArray &userToken = {})
    {
        const AccountRequest sent = accountRequest(method, body, userToken);
        return m_backend->send(method, path, sent.body, sent.headers);
    }

    // Fetches a new captcha each time and solves its question. A captcha serves for one attempt,
    // as captchaWrongOrReused shows, so a body that has been posted can't be posted again to
    // register someone else.
    QJsonObject registrationBody(const QString &username, const QString &password)
    {
        const HttpResult captcha = call("GET", kCaptcha);
        return QJsonObject {
            { QStringLiteral("username"), username },
            { QStringLiteral("password"), password },
            { QStringLiteral("captchaId"), captcha.json[QStringLiteral("id")].toString() },
            { QStringLiteral("captcha"),
              QString::number(solveCaptcha(captcha.json[QStringLiteral("question")].toString())) },
        };
    }

    // Ten characters is the shortest kept: "moon-phase" is looked for, "right" is not. A password
    // used by several tests is stored several times, which merely repeats the search.
    void remember(const QByteArray &secret)
    {
        // A short text turns up by chance inside the base64 of any hash, so only
        // secrets long enough to mean something are looked for.
        if (secret.size() >= 10)
            m_secrets.append(secret);
    }

    // The password is noted before the request, so one sent in a refused registration is searched
    // for as well.
    HttpResult registerUser(const QString &username, const QString &password)
    {
        remember(password.toUtf8());
        return call("POST", kRegister, registrationBody(username, password));
    }

    // Notes the session token of a successful login. The password is not noted here;
    // registerUser() does that for accounts it makes.
    HttpResult login(const QString &username, const QString &password)
    {
        const HttpResult answer = call("POST", kLogin, credentials(username, password));
        if (answer.status == 200)
            remember(sessionTokenOf(answer));
        return answer;
    }

    // The registration's own status is not looked at. If either step fails the result is an empty
    // token, and the calls made with it go out as from nobody signed in.
    QByteArray newUser(const QString &username, const QString &password)
    {
        registerUser(username, password);
        return sessionTokenOf(login(username, password));
    }

    // The status is dropped, so tests that care about a 401 use call() with kMe directly.
    QJsonObject me(const QByteArray &token) { return call("GET", kMe, {}, token).json.toObject(); }

private Q_SLOTS:
    // Qt Test runs this once before the other slots and skips them all if it fails, so no test has
    // to check that a backend exists.
    void initTestCase()
    {
        m_backend = std::make_unique<BackendProcess>();
        QVERIFY2(startBackend(), "the backend did not announce its endpoint");
    }

    void cleanupTestCase()
    {
        // Nothing secret may be printed, or left in the clear anywhere in the
        // backend's home.
        const QString home = m_backend->home();
        // Ended before the search, so that what it writes while shutting down is covered too.
        m_backend->terminate();
        // Shows that output was really captured; with an empty capture the search below would pass
        // without proving anything.
        QVERIFY(m_backend->output().contains("listening"));
        for (const QByteArray &secret : std::as_const(m_secrets))
            QVERIFY2(!m_backend->output().contains(secret), "a secret was printed");
        // Hidden entries are included, so dot files and the contents of dot folders are searched
        // along with the rest.
        QDirIterator files(home, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
        int looked = 0;
        while (files.hasNext()) {
            QFile file(files.next());
            QVERIFY(file.open(QIODevice::ReadOnly));
            // Compared as raw bytes, so a secret is found in a binary file such as a database just
            // as in a text file.
            const QByteArray bytes = file.readAll();
            for (const QByteArray &secret : std::as_const(m_secrets))
                QVERIFY2(
                    !bytes.contains(secret),
                    qPrintable(file.fileName() + QStringLiteral(": ") + QString::fromUtf8(secret)));
            ++looked;
        }
        // With no files or no secrets the loops above would have checked nothing and still passed.
        QVERIFY(looked > 0);
        QVERIFY(!m_secrets.isEmpty());
        m_backend.reset();
    }

    // Follows one account from captcha to logout. The points run 0, then 60 after five sign-ins,
    // 10 after red, 0 after green, and each step depends on the balance the one before it left.
    void fullPath()
    {
        const HttpResult captcha = call("GET", kCaptcha);
        QCOMPARE(captcha.status, 200);
        QVERIFY(!captcha.json[QStringLiteral("id")].toString().isEmpty());

        QCOMPARE(registerUser(QStringLiteral("Lin"), QStringLiteral("moon-phase")).status, 200);
        const HttpResult loggedIn = login(QStringLiteral("Lin"), QStringLiteral("moon-phase"));
        QCOMPARE(loggedIn.status, 200);
        const QByteArray token = sessionTokenOf(loggedIn);
        QVERIFY(!token.isEmpty());

        QJsonObject user = me(token);
        QCOMPARE(user.value(QStringLiteral("username")).toString(), QStringLiteral("Lin"));
        QCOMPARE(user.value(QStringLiteral("points")).toInt(), 0);
        QCOMPARE(user.value(QStringLiteral("cycle_days")).toInt(), 30);
        QCOMPARE(user.value(QStringLiteral("next_reward")).toInt(), 10);
        // isNull() is false for a missing key, so the answer has to contain theme_color with an
        // explicit null before a colour is chosen.
        QVERIFY(user.value(QStringLiteral("theme_color")).isNull());

        // Five days in a row: 10 + 11 + 12 + 13 + 14.
        for (int day = 0; day < 5; ++day) {
            // The first sign-in happens today, so five sign-ins need four steps. The clock ends on
            // the fifth day, which is why today_signed is still true below.
            if (day > 0)
                advanceClockDays(1);
            const HttpResult signedIn = call("POST", kSignIn, {}, token);
            QCOMPARE(signedIn.status, 200);
            QCOMPARE(signedIn.json[QStringLiteral("reward")].toInt(), 10 + day);
        }
        user = me(token);
        QCOMPARE(user.value(QStringLiteral("points")).toInt(), 60);
        QCOMPARE(user.value(QStringLiteral("consecutive_days")).toInt(), 5);
        QCOMPARE(user.value(QStringLiteral("today_signed")).toBool(), true);

        // The leading # is accepted on the way in, and the stored colour comes back without it.
        const HttpResult red = call(
            "POST", kTheme, { { QStringLiteral("color"), QStringLiteral("#E74C3C") } }, token);
        QCOMPARE(red.status, 200);
        QCOMPARE(red.json[QStringLiteral("refunded")].toInt(), 0);
        // 60 - 50: red costs 50 points.
        QCOMPARE(userOf(red).value(QStringLiteral("points")).toInt(), 10);
        QCOMPARE(userOf(red).value(QStringLiteral("theme_color")).toString(),
                 QStringLiteral("E74C3C"));
        // The refund window is a full hour at the moment of the change.
        QCOMPARE(userOf(red).value(QStringLiteral("refund_seconds")).toInt(), 3600);

        // Ten minutes later, within the refund window.
        advanceClockSeconds(600);
        const HttpResult green = call(
            "POST", kTheme, { { QStringLiteral("color"), QStringLiteral("27ae60") } }, token);
        QCOMPARE(green.status, 200);
        // 40 of the 50 points paid for red come back, then green costs 50: 10 + 40 - 50 = 0.
        QCOMPARE(green.json[QStringLiteral("refunded")].toInt(), 40);
        QCOMPARE(userOf(green).value(QStringLiteral("points")).toInt(), 0);

        // Too few points even with the refund: refused, nothing charged.
        const HttpResult custom = call(
            "POST", kTheme, { { QStringLiteral("color"), QStringLiteral("7C6CFF") } }, token);
        // The balance is 0 and green would bring back 40 at most, which does not cover this
        // colour. The account is read again afterwards because a refund given before the refusal
        // would show there as points, and a half-made change as another colour.
        QCOMPARE(custom.status, 400);
        QVERIFY(!messageOf(custom).isEmpty());
        user = me(token);
        QCOMPARE(user.value(QStringLiteral("points")).toInt(), 0);
        QCOMPARE(user.value(QStringLiteral("theme_color")).toString(), QStringLiteral("27AE60"));

        // Past the hour: the free blue refunds nothing.
        advanceClockSeconds(3600);
        const HttpResult blue = call(
            "POST", kTheme, { { QStringLiteral("color"), QStringLiteral("4A90D9") } }, token);
        QCOMPARE(blue.status, 200);
        QCOMPARE(blue.json[QStringLiteral("refunded")].toInt(), 0);
        // A free colour leaves nothing to refund, so no window opens.
        QCOMPARE(userOf(blue).value(QStringLiteral("refund_seconds")).toInt(), 0);

        QCOMPARE(call("POST", kLogout, {}, token).status, 200);
        // Logging out ends the session on the backend's side: the same token is refused from then
        // on.
        QCOMPARE(call("GET", kMe, {}, token).status, 401);
    }

    void secondSignInSameDay()
    {
        const QByteArray token = newUser(QStringLiteral("Wei"), QStringLiteral("tide-table-42"));
        QCOMPARE(call("POST", kSignIn, {}, token).status, 200);
        const HttpResult again = call("POST", kSignIn, {}, token);
        // A repeated sign-in is not an error; it is told apart by its message and by the balance,
        // which stays at 10 instead of growing by another reward.
        QCOMPARE(again.status, 200);
        QCOMPARE(messageOf(again), QStringLiteral("今日已签到"));
        QCOMPARE(me(token).value(QStringLiteral("points")).toInt(), 10);
    }

    // Moves the clock by one day and then by two, to separate the next day from a missed one. A
    // lost streak costs no points: 10 + 11 + 10 = 31.
    void dayBoundaryAndMissedDay()
    {
        const QByteArray token = newUser(QStringLiteral("Mei"), QStringLiteral("tide-table-42"));
        QCOMPARE(call("POST", kSignIn, {}, token).json[QStringLiteral("reward")].toInt(), 10);
        advanceClockDays(1);
        // A new day has begun and nothing has been signed yet, while the streak is still alive:
        // the next reward is 11.
        QCOMPARE(me(token).value(QStringLiteral("today_signed")).toBool(), false);
        QCOMPARE(call("POST", kSignIn, {}, token).json[QStringLiteral("reward")].toInt(), 11);
        QCOMPARE(me(token).value(QStringLiteral("consecutive_days")).toInt(), 2);
        // A whole day missed: the streak and the cycle start again.
        advanceClockDays(2);
        // The broken streak already reads as 0 before the next sign-in, so it is worked out when
        // the account is read.
        QCOMPARE(me(token).value(QStringLiteral("consecutive_days")).toInt(), 0);
        const HttpResult restarted = call("POST", kSignIn, {}, token);
        QCOMPARE(restarted.json[QStringLiteral("reward")].toInt(), 10);
        QCOMPARE(userOf(restarted).value(QStringLiteral("consecutive_days")).toInt(), 1);
        QCOMPARE(userOf(restarted).value(QStringLiteral("cycle_day")).toInt(), 1);
        QCOMPARE(userOf(restarted).value(QStringLiteral("points")).toInt(), 31);
    }

    // The first attempt, though wrong, uses up the captcha, so the right answer with the same id
    // is refused as well.
    void captchaWrongOrReused()
    {
        QJsonObject body = registrationBody(QStringLiteral("Hao"), QStringLiteral("tide-table-42"));
        const QString right = body.value(QStringLiteral("captcha")).toString();
        // One more than the right answer is sure to be wrong.
        body[QStringLiteral("captcha")] = QString::number(right.toInt() + 1);
        QCOMPARE(call("POST", kRegister, body).status, 400);
        body[QStringLiteral("captcha")] = right;
        const HttpResult reused = call("POST", kRegister, body);
        QCOMPARE(reused.status, 400);
        QVERIFY(!messageOf(reused).isEmpty());
        // The two refusals must not have taken the name: with a new captcha it can still be
        // registered.
        QCOMPARE(registerUser(QStringLiteral("Hao"), QStringLiteral("tide-table-42")).status, 200);
    }

    void usernameRefusals_data()
    {
        QTest::addColumn<QString>("existing"); // registered first when not empty
        QTest::addColumn<QString>("username");
        QTest::addColumn<int>("status");
        // 409 is for a name already taken, here by one that differs only in case; 400 is for a
        // name that is not acceptable in itself.
        QTest::newRow("different letter case") << "casefold"
                                               << "CaseFold" << 409;
        QTest::newRow("space") << ""
                               << "two words" << 400;
        QTest::newRow("21 characters") << "" << QString(21, u'k') << 400;
    }

    // Runs once per row above. The captcha is new and solved, and the password is one that other
    // accounts register with, which leaves the username as the reason for the refusal.
    void usernameRefusals()
    {
        QFETCH(QString, existing);
        QFETCH(QString, username);
        QFETCH(int, status);
        if (!existing.isEmpty())
            QCOMPARE(registerUser(existing, QStringLiteral("tide-table-42")).status, 200);
        const HttpResult answer = registerUser(username, QStringLiteral("tide-table-42"));
        QCOMPARE(answer.status, status);
        QVERIFY(!messageOf(answer).isEmpty());
    }

    void wrongPasswordsAreSlowedThenLocked()
    {
        // Both this password and the wrong ones are below the length remember() keeps, so none of
        // them is searched for on disk.
        newUser(QStringLiteral("Guarded"), QStringLiteral("right"));
        // Taken from a login under a name nobody has. A wrong password for a real name must read
        // the same, or the answer would tell which names exist.
        const QString unknownMessage
            = messageOf(login(QStringLiteral("nobody-here"), QStringLiteral("x")));
        for (int attempt = 1; attempt <= 5; ++attempt) {
            const HttpResult wrong
                = login(QStringLiteral("Guarded"), QStringLiteral("wrong%1").arg(attempt));
            QCOMPARE(wrong.status, 401);
            QCOMPARE(messageOf(wrong), unknownMessage);
        }
        // After five wrong passwords even the right one gets 429, so the lock is on the attempt
        // itself and not on the password being wrong.
        QCOMPARE(login(QStringLiteral("Guarded"), QStringLiteral("right")).status, 429);
        // Five minutes later the same login works again, with nothing else done to lift the lock.
        advanceClockSeconds(5 * 60);
        QCOMPARE(login(QStringLiteral("Guarded"), QStringLiteral("right")).status, 200);
    }

    // Puts SQL fragments into the username, password, captcha id, colour and user token in turn.
    // Where free text is allowed it must be stored as it is; elsewhere it must meet the ordinary
    // refusal. The bystander is there to show damage to rows other than the sender's.
    void sqlMetacharactersInEveryField()
    {
        const QByteArray bystander
            = newUser(QStringLiteral("Bystander"), QStringLiteral("tide-table-42"));
        const QString name = QStringLiteral("a'b\";--");
        const QString password = QStringLiteral("x' OR '1'='1'; DROP TABLE users;--");
        // Built by hand instead of through registerUser(), because the same body is sent again
        // below with another captcha id; the password is therefore noted separately.
        QJsonObject body = registrationBody(name, password);
        remember(password.toUtf8());
        QCOMPARE(call("POST", kRegister, body).status, 200);
        body[QStringLiteral("captchaId")] = QStringLiteral("' OR 1=1 --");
        // The name is taken by now, yet the answer is 400 and not 409: it is the captcha id that
        // is refused.
        QCOMPARE(call("POST", kRegister, body).status, 400);
        // Would sign in as somebody if the quotes closed the text in a query and made its
        // condition true.
        QCOMPARE(login(QStringLiteral("' OR '1'='1"), QStringLiteral("' OR '1'='1")).status, 401);
        const QByteArray token = sessionTokenOf(login(name, password));
        QVERIFY(!token.isEmpty());
        QCOMPARE(call("POST", kTheme,
                      { { QStringLiteral("color"),
                          QStringLiteral("'); UPDATE users SET points=9999;--") } },
                      token)
                     .status,
                 400);
        QCOMPARE(call("GET", kMe, {}, QByteArray("' OR ''='")).status, 401);
        // The name has to come back character for character, and points still at 0 shows that the
        // UPDATE sent as a colour did not run.
        const QJsonObject user = me(token);
        QCOMPARE(user.value(QStringLiteral("username")).toString(), name);
        QCOMPARE(user.value(QStringLiteral("points")).toInt(), 0);
        // The other account is untouched.
        QCOMPARE(me(bystander).value(QStringLiteral("username")).toString(),
                 QStringLiteral("Bystander"));
        QCOMPARE(login(QStringLiteral("Bystander"), QStringLiteral("tide-table-42")).status, 200);
    }

    // Whatever was answered with 200 must already be on disk, since the killed program gets no
    // chance to write anything more.
    void answeredChangesSurviveAKilledProgram()
    {
        const QByteArray token
            = newUser(QStringLiteral("Durable"), QStringLiteral("tide-table-42"));
        QCOMPARE(call("POST", kSignIn, {}, token).status, 200);
        QCOMPARE(
            call("POST", kTheme, { { QStringLiteral("color"), QStringLiteral("4A90D9") } }, token)
                .status,
            200);
        m_backend->killHard();
        // startBackend() writes the moved clock again. Without it the restarted program could be
        // on an earlier day and today_signed would not hold.
        QVERIFY2(startBackend(), "the backend did not come back");
        // The token dates from before the kill, so the session has to survive along with the
        // account. The points are still 10 because this colour is free.
        const HttpResult after = call("GET", kMe, {}, token);
        QCOMPARE(after.status, 200);
        QCOMPARE(after.json[QStringLiteral("points")].toInt(), 10);
        QCOMPARE(after.json[QStringLiteral("today_signed")].toBool(), true);
        QCOMPARE(after.json[QStringLiteral("theme_color")].toString(), QStringLiteral("4A90D9"));
    }

    // Both requests are started before either is waited for, so the backend has the two logins in
    // hand together.
    void twoLoginsOfOneUserAtOnce()
    {
        registerUser(QStringLiteral("Twin"), QStringLiteral("tide-table-42"));
        QCoro::Task<HttpResult> first = request(
            "POST", kLogin, credentials(QStringLiteral("Twin"), QStringLiteral("tide-table-42")));
        QCoro::Task<HttpResult> second = request(
            "POST", kLogin, credentials(QStringLiteral("Twin"), QStringLiteral("tide-table-42")));
        // Waiting runs the event loop, so the second request moves on while the first is awaited.
        const HttpResult a = QCoro::waitFor(first);
        const HttpResult b = QCoro::waitFor(second);
        QCOMPARE(a.status, 200);
        QCOMPARE(b.status, 200);
        remember(sessionTokenOf(a));
        remember(sessionTokenOf(b));
        // Each login gets a session of its own; logging one out below must leave the other
        // working.
        QVERIFY(sessionTokenOf(a) != sessionTokenOf(b));
        QCOMPARE(me(sessionTokenOf(a)).value(QStringLiteral("username")).toString(),
                 QStringLiteral("Twin"));
        QCOMPARE(me(sessionTokenOf(b)).value(QStringLiteral("username")).toString(),
                 QStringLiteral("Twin"));
        QCOMPARE(call("POST", kLogout, {}, sessionTokenOf(a)).status, 200);
        QCOMPARE(call("GET", kMe, {}, sessionTokenOf(a)).status, 401);
        QCOMPARE(call("GET", kMe, {}, sessionTokenOf(b)).status, 200);
    }
};

// No display is needed, but the network calls need the event loop of the application object this
// main creates. The moc include has to follow, as the Q_OBJECT class is declared in this source
// file.
QTEST_GUILESS_MAIN(TestAccountsEndToEnd)
#include "test_accounts_end_to_end.moc"
