// The accounts as the launcher meets them: the real backend program, over
// HTTP, with its clock moved through the offset file.
#include "running_backend.h"

#include "../backend_accounts/captcha_answer.h"

#include <QDirIterator>
#include <QTest>

namespace {

const QString kCaptcha = QStringLiteral("/api/user/captcha");
const QString kRegister = QStringLiteral("/api/user/register");
const QString kLogin = QStringLiteral("/api/user/login");
const QString kMe = QStringLiteral("/api/user/me");
const QString kSignIn = QStringLiteral("/api/user/signin");
const QString kTheme = QStringLiteral("/api/user/theme");
const QString kLogout = QStringLiteral("/api/user/logout");

QJsonObject credentials(const QString &username, const QString &password)
{
    return { { QStringLiteral("username"), username }, { QStringLiteral("password"), password } };
}

QByteArray sessionTokenOf(const HttpAnswer &answer)
{
    return answer.body.value(QStringLiteral("session_token")).toString().toLatin1();
}

} // namespace

class TestAccountsEndToEnd : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<RunningBackend> backend_;
    // Every password and token handed out, to look for afterwards on disk.
    QList<QByteArray> secrets_;

    QJsonObject registrationBody(const QString &username, const QString &password)
    {
        const HttpAnswer captcha = backend_->call("GET", kCaptcha);
        return QJsonObject {
            { QStringLiteral("username"), username },
            { QStringLiteral("password"), password },
            { QStringLiteral("captchaId"), captcha.body.value(QStringLiteral("id")).toString() },
            { QStringLiteral("captcha"),
              QString::number(
                  solveCaptcha(captcha.body.value(QStringLiteral("question")).toString())) },
        };
    }

    void remember(const QByteArray &secret)
    {
        // A short text turns up by chance inside the base64 of any hash, so only
        // secrets long enough to mean something are looked for.
        if (secret.size() >= 10)
            secrets_.append(secret);
    }

    HttpAnswer registerUser(const QString &username, const QString &password)
    {
        remember(password.toUtf8());
        return backend_->call("POST", kRegister, registrationBody(username, password));
    }

    HttpAnswer login(const QString &username, const QString &password)
    {
        const HttpAnswer answer = backend_->call("POST", kLogin, credentials(username, password));
        if (answer.status == 200)
            remember(sessionTokenOf(answer));
        return answer;
    }

    QByteArray newUser(const QString &username, const QString &password)
    {
        registerUser(username, password);
        return sessionTokenOf(login(username, password));
    }

    QJsonObject me(const QByteArray &token) { return backend_->call("GET", kMe, {}, token).body; }

private Q_SLOTS:
    void initTestCase()
    {
        backend_ = std::make_unique<RunningBackend>();
        QVERIFY2(backend_->start(), "the backend did not announce its endpoint");
    }

    void cleanupTestCase()
    {
        // Nothing secret may be printed, or left in the clear anywhere in the
        // backend's home.
        const QString home = backend_->homePath();
        backend_->stop();
        QVERIFY(backend_->output().contains("listening"));
        for (const QByteArray &secret : std::as_const(secrets_))
            QVERIFY2(!backend_->output().contains(secret), "a secret was printed");
        QDirIterator files(home, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
        int looked = 0;
        while (files.hasNext()) {
            QFile file(files.next());
            QVERIFY(file.open(QIODevice::ReadOnly));
            const QByteArray bytes = file.readAll();
            for (const QByteArray &secret : std::as_const(secrets_))
                QVERIFY2(
                    !bytes.contains(secret),
                    qPrintable(file.fileName() + QStringLiteral(": ") + QString::fromUtf8(secret)));
            ++looked;
        }
        QVERIFY(looked > 0);
        QVERIFY(!secrets_.isEmpty());
        backend_.reset();
    }

    void fullPath()
    {
        const HttpAnswer captcha = backend_->call("GET", kCaptcha);
        QCOMPARE(captcha.status, 200);
        QVERIFY(!captcha.body.value(QStringLiteral("id")).toString().isEmpty());

        QCOMPARE(registerUser(QStringLiteral("Lin"), QStringLiteral("moon-phase")).status, 200);
        const HttpAnswer loggedIn = login(QStringLiteral("Lin"), QStringLiteral("moon-phase"));
        QCOMPARE(loggedIn.status, 200);
        const QByteArray token = sessionTokenOf(loggedIn);
        QVERIFY(!token.isEmpty());

        QJsonObject user = me(token);
        QCOMPARE(user.value(QStringLiteral("username")).toString(), QStringLiteral("Lin"));
        QCOMPARE(user.value(QStringLiteral("points")).toInt(), 0);
        QCOMPARE(user.value(QStringLiteral("cycle_days")).toInt(), 30);
        QCOMPARE(user.value(QStringLiteral("next_reward")).toInt(), 10);
        QVERIFY(user.value(QStringLiteral("theme_color")).isNull());

        // Five days in a row: 10 + 11 + 12 + 13 + 14.
        for (int day = 0; day < 5; ++day) {
            if (day > 0)
                backend_->advanceClockDays(1);
            const HttpAnswer signedIn = backend_->call("POST", kSignIn, {}, token);
            QCOMPARE(signedIn.status, 200);
            QCOMPARE(signedIn.body.value(QStringLiteral("reward")).toInt(), 10 + day);
        }
        user = me(token);
        QCOMPARE(user.value(QStringLiteral("points")).toInt(), 60);
        QCOMPARE(user.value(QStringLiteral("consecutive_days")).toInt(), 5);
        QCOMPARE(user.value(QStringLiteral("today_signed")).toBool(), true);

        const HttpAnswer red = backend_->call(
            "POST", kTheme, { { QStringLiteral("color"), QStringLiteral("#E74C3C") } }, token);
        QCOMPARE(red.status, 200);
        QCOMPARE(red.body.value(QStringLiteral("refunded")).toInt(), 0);
        QCOMPARE(red.user().value(QStringLiteral("points")).toInt(), 10);
        QCOMPARE(red.user().value(QStringLiteral("theme_color")).toString(),
                 QStringLiteral("E74C3C"));
        QCOMPARE(red.user().value(QStringLiteral("refund_seconds")).toInt(), 3600);

        // Ten minutes later, within the refund window.
        backend_->advanceClockSeconds(600);
        const HttpAnswer green = backend_->call(
            "POST", kTheme, { { QStringLiteral("color"), QStringLiteral("27ae60") } }, token);
        QCOMPARE(green.status, 200);
        QCOMPARE(green.body.value(QStringLiteral("refunded")).toInt(), 40);
        QCOMPARE(green.user().value(QStringLiteral("points")).toInt(), 0);

        // Too few points even with the refund: refused, nothing charged.
        const HttpAnswer custom = backend_->call(
            "POST", kTheme, { { QStringLiteral("color"), QStringLiteral("7C6CFF") } }, token);
        QCOMPARE(custom.status, 400);
        QVERIFY(!custom.message().isEmpty());
        user = me(token);
        QCOMPARE(user.value(QStringLiteral("points")).toInt(), 0);
        QCOMPARE(user.value(QStringLiteral("theme_color")).toString(), QStringLiteral("27AE60"));

        // Past the hour: the free blue refunds nothing.
        backend_->advanceClockSeconds(3600);
        const HttpAnswer blue = backend_->call(
            "POST", kTheme, { { QStringLiteral("color"), QStringLiteral("4A90D9") } }, token);
        QCOMPARE(blue.status, 200);
        QCOMPARE(blue.body.value(QStringLiteral("refunded")).toInt(), 0);
        QCOMPARE(blue.user().value(QStringLiteral("refund_seconds")).toInt(), 0);

        QCOMPARE(backend_->call("POST", kLogout, {}, token).status, 200);
        QCOMPARE(backend_->call("GET", kMe, {}, token).status, 401);
    }

    void secondSignInSameDay()
    {
        const QByteArray token = newUser(QStringLiteral("Wei"), QStringLiteral("tide-table-42"));
        QCOMPARE(backend_->call("POST", kSignIn, {}, token).status, 200);
        const HttpAnswer again = backend_->call("POST", kSignIn, {}, token);
        QCOMPARE(again.status, 200);
        QCOMPARE(again.message(), QStringLiteral("今日已签到"));
        QCOMPARE(me(token).value(QStringLiteral("points")).toInt(), 10);
    }

    void dayBoundaryAndMissedDay()
    {
        const QByteArray token = newUser(QStringLiteral("Mei"), QStringLiteral("tide-table-42"));
        QCOMPARE(
            backend_->call("POST", kSignIn, {}, token).body.value(QStringLiteral("reward")).toInt(),
            10);
        backend_->advanceClockDays(1);
        QCOMPARE(me(token).value(QStringLiteral("today_signed")).toBool(), false);
        QCOMPARE(
            backend_->call("POST", kSignIn, {}, token).body.value(QStringLiteral("reward")).toInt(),
            11);
        QCOMPARE(me(token).value(QStringLiteral("consecutive_days")).toInt(), 2);
        // A whole day missed: the streak and the cycle start again.
        backend_->advanceClockDays(2);
        QCOMPARE(me(token).value(QStringLiteral("consecutive_days")).toInt(), 0);
        const HttpAnswer restarted = backend_->call("POST", kSignIn, {}, token);
        QCOMPARE(restarted.body.value(QStringLiteral("reward")).toInt(), 10);
        QCOMPARE(restarted.user().value(QStringLiteral("consecutive_days")).toInt(), 1);
        QCOMPARE(restarted.user().value(QStringLiteral("cycle_day")).toInt(), 1);
        QCOMPARE(restarted.user().value(QStringLiteral("points")).toInt(), 31);
    }

    void captchaWrongOrReused()
    {
        QJsonObject body = registrationBody(QStringLiteral("Hao"), QStringLiteral("tide-table-42"));
        const QString right = body.value(QStringLiteral("captcha")).toString();
        body[QStringLiteral("captcha")] = QString::number(right.toInt() + 1);
        QCOMPARE(backend_->call("POST", kRegister, body).status, 400);
        body[QStringLiteral("captcha")] = right;
        const HttpAnswer reused = backend_->call("POST", kRegister, body);
        QCOMPARE(reused.status, 400);
        QVERIFY(!reused.message().isEmpty());
        QCOMPARE(registerUser(QStringLiteral("Hao"), QStringLiteral("tide-table-42")).status, 200);
    }

    void usernameRefusals_data()
    {
        QTest::addColumn<QString>("existing"); // registered first when not empty
        QTest::addColumn<QString>("username");
        QTest::addColumn<int>("status");
        QTest::newRow("different letter case") << "casefold"
                                               << "CaseFold" << 409;
        QTest::newRow("space") << ""
                               << "two words" << 400;
        QTest::newRow("21 characters") << "" << QString(21, u'k') << 400;
    }

    void usernameRefusals()
    {
        QFETCH(QString, existing);
        QFETCH(QString, username);
        QFETCH(int, status);
        if (!existing.isEmpty())
            QCOMPARE(registerUser(existing, QStringLiteral("tide-table-42")).status, 200);
        const HttpAnswer answer = registerUser(username, QStringLiteral("tide-table-42"));
        QCOMPARE(answer.status, status);
        QVERIFY(!answer.message().isEmpty());
    }

    void wrongPasswordsAreSlowedThenLocked()
    {
        newUser(QStringLiteral("Guarded"), QStringLiteral("right"));
        const QString unknownMessage
            = login(QStringLiteral("nobody-here"), QStringLiteral("x")).message();
        for (int attempt = 1; attempt <= 5; ++attempt) {
            const HttpAnswer wrong
                = login(QStringLiteral("Guarded"), QStringLiteral("wrong%1").arg(attempt));
            QCOMPARE(wrong.status, 401);
            QCOMPARE(wrong.message(), unknownMessage);
        }
        QCOMPARE(login(QStringLiteral("Guarded"), QStringLiteral("right")).status, 429);
        backend_->advanceClockSeconds(5 * 60);
        QCOMPARE(login(QStringLiteral("Guarded"), QStringLiteral("right")).status, 200);
    }

    void sqlMetacharactersInEveryField()
    {
        const QByteArray bystander
            = newUser(QStringLiteral("Bystander"), QStringLiteral("tide-table-42"));
        const QString name = QStringLiteral("a'b\";--");
        const QString password = QStringLiteral("x' OR '1'='1'; DROP TABLE users;--");
        QJsonObject body = registrationBody(name, password);
        remember(password.toUtf8());
        QCOMPARE(backend_->call("POST", kRegister, body).status, 200);
        body[QStringLiteral("captchaId")] = QStringLiteral("' OR 1=1 --");
        QCOMPARE(backend_->call("POST", kRegister, body).status, 400);
        QCOMPARE(login(QStringLiteral("' OR '1'='1"), QStringLiteral("' OR '1'='1")).status, 401);
        const QByteArray token = sessionTokenOf(login(name, password));
        QVERIFY(!token.isEmpty());
        QCOMPARE(backend_
                     ->call("POST", kTheme,
                            { { QStringLiteral("color"),
                                QStringLiteral("'); UPDATE users SET points=9999;--") } },
                            token)
                     .status,
                 400);
        QCOMPARE(backend_->call("GET", kMe, {}, QByteArray("' OR ''='")).status, 401);
        const QJsonObject user = me(token);
        QCOMPARE(user.value(QStringLiteral("username")).toString(), name);
        QCOMPARE(user.value(QStringLiteral("points")).toInt(), 0);
        // The other account is untouched.
        QCOMPARE(me(bystander).value(QStringLiteral("username")).toString(),
                 QStringLiteral("Bystander"));
        QCOMPARE(login(QStringLiteral("Bystander"), QStringLiteral("tide-table-42")).status, 200);
    }

    void answeredChangesSurviveAKilledProgram()
    {
        const QByteArray token
            = newUser(QStringLiteral("Durable"), QStringLiteral("tide-table-42"));
        QCOMPARE(backend_->call("POST", kSignIn, {}, token).status, 200);
        QCOMPARE(backend_
                     ->call("POST", kTheme,
                            { { QStringLiteral("color"), QStringLiteral("4A90D9") } }, token)
                     .status,
                 200);
        backend_->killHard();
        QVERIFY2(backend_->start(), "the backend did not come back");
        const HttpAnswer after = backend_->call("GET", kMe, {}, token);
        QCOMPARE(after.status, 200);
        QCOMPARE(after.body.value(QStringLiteral("points")).toInt(), 10);
        QCOMPARE(after.body.value(QStringLiteral("today_signed")).toBool(), true);
        QCOMPARE(after.body.value(QStringLiteral("theme_color")).toString(),
                 QStringLiteral("4A90D9"));
    }

    void twoLoginsOfOneUserAtOnce()
    {
        registerUser(QStringLiteral("Twin"), QStringLiteral("tide-table-42"));
        QCoro::Task<HttpAnswer> first = backend_->send(
            "POST", kLogin, credentials(QStringLiteral("Twin"), QStringLiteral("tide-table-42")));
        QCoro::Task<HttpAnswer> second = backend_->send(
            "POST", kLogin, credentials(QStringLiteral("Twin"), QStringLiteral("tide-table-42")));
        const HttpAnswer a = QCoro::waitFor(first);
        const HttpAnswer b = QCoro::waitFor(second);
        QCOMPARE(a.status, 200);
        QCOMPARE(b.status, 200);
        remember(sessionTokenOf(a));
        remember(sessionTokenOf(b));
        QVERIFY(sessionTokenOf(a) != sessionTokenOf(b));
        QCOMPARE(me(sessionTokenOf(a)).value(QStringLiteral("username")).toString(),
                 QStringLiteral("Twin"));
        QCOMPARE(me(sessionTokenOf(b)).value(QStringLiteral("username")).toString(),
                 QStringLiteral("Twin"));
        QCOMPARE(backend_->call("POST", kLogout, {}, sessionTokenOf(a)).status, 200);
        QCOMPARE(backend_->call("GET", kMe, {}, sessionTokenOf(a)).status, 401);
        QCOMPARE(backend_->call("GET", kMe, {}, sessionTokenOf(b)).status, 200);
    }
};

QTEST_GUILESS_MAIN(TestAccountsEndToEnd)
#include "test_accounts_end_to_end.moc"
