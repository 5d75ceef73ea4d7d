// The account page's state against a scripted backend: what each operation
// sends (and when it sends nothing), what the page shows afterwards, which
// notice it gives, the accent it leaves, and that a closed page takes no
// outcome.
#include "user_fixture.h"

#include "core/i18n.h"
#include "core/pages/user_state.h"
#include "core/palette.h"
#include "support/task_runner.h"

#include <QJsonDocument>
#include <QPointer>
#include <QSignalSpy>
#include <QTimer>
#include <QtTest>

using namespace orvy;
using namespace std::chrono_literals;
using OrvyTest::ScriptedReply;
using UserTest::failing;
using UserTest::userJson;

namespace {

// The baseline for tests in which no user colour applies. It is built from the palette's own
// constant, so changing that default needs no change here.
const QColor kDefaultAccent = QColor::fromRgba(OrvyPalette::kDefaultAccent);

// Parsing makes a comparison independent of member order and spacing. A body that is not a JSON
// object becomes an empty object and so fails against any expected members.
QJsonObject bodyOf(const QByteArray &body)
{
    return QJsonDocument::fromJson(body).object();
}

// A state on the scripted backend, with its notices, colour questions and
// roll timer in the test's hands.
struct Rig
{
    Rig()
    {
        // The accent is global to the process and outlives a test. Without this reset, a colour
        // left by the previous test could pass for one set by this one.
        OrvyPalette::setAccent(kDefaultAccent);
        // The state owns the fake prompt and the fake timer, but both report into records held by
        // the rig, so a test can read and steer them from outside.
        state = std::make_unique<UserState>(
            backend.controller.get(), std::make_unique<UserTest::FakeColorPrompt>(&prompt),
            std::make_unique<PastimeState>(std::make_unique<FakeOneShotTimer>(&timer)));
        QObject::connect(state.get(), &UserState::toastRequested,
                         [this](const QString &text) { toasts << text; });
        // Until a test scripts something else, asking for the current user answers 401, which the
        // page takes as nobody signed in. Scripting the same path again replaces this answer.
        backend.server.on("GET", "/api/user/me", failing(401, "not signed in"));
    }

    // The page opens on a signed-in user and has settled.
    void openAs(const QJsonObject &user)
    {
        backend.server.on("GET", "/api/user/me", ScriptedReply::json(user));
        OrvyTest::runTask(state->account().loadUser());
        QVERIFY(state->account().signedIn());
    }
    // The page opens with nobody signed in.
    void openSignedOut() { OrvyTest::runTask(state->account().loadUser()); }

    // An empty string stands for no notice, because last() must not be called on an empty list.
    QString lastToast() const { return toasts.isEmpty() ? QString() : toasts.last(); }

    // Declared before the state, like the two records below, so that the state is destroyed first
    // and whatever it points to outlives it.
    UserTest::Backend backend;
    UserTest::FakeColorPrompt::Record prompt;
    FakeOneShotTimer::Record timer;
    std::unique_ptr<UserState> state;
    QStringList toasts;
};

} // namespace

// Most cases build a Rig, script the backend's answers, run one operation to its end with runTask
// and then compare requests, notices, account and accent. A Rig is local to its test; the language
// and the accent are global and are set anew, by init and by the Rig's constructor.
class TestUserState : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Restores English before each function and row, since many expected notices are written out
    // in English.
    void init() { I18n::setLanguage(QStringLiteral("en")); }

    // Nothing has been called on the state yet: loading is already true on construction, so the
    // page does not first show a login card and then swap it for the user.
    void startsLoadingInLoginMode()
    {
        Rig rig;
        QVERIFY(rig.state->account().loading());
        QVERIFY(!rig.state->account().signedIn());
        QVERIFY(rig.state->account().loginMode());
        QVERIFY(!rig.state->account().loadError());
        QVERIFY(!rig.state->account().captcha());
        QVERIFY(!rig.state->pastimes().fortune());
        QVERIFY(!rig.state->pastimes().pickResult());
        // With no question at hand the captcha text falls back to a fixed label.
        QCOMPARE(rig.state->account().captchaText(), T("user.captcha"));
    }

    void load_data()
    {
        // The texts 401 and 500 are markers that choose a scripted failure in the test; any other
        // value is sent as the raw body of a reply.
        QTest::addColumn<QByteArray>("reply"); // JSON, or a status
        QTest::addColumn<bool>("signedIn");
        QTest::addColumn<QString>("error"); // "*": some text
        QTest::addColumn<QColor>("accent");

        QTest::newRow("nobody signed in (401)")
            << QByteArray("401") << false << "" << kDefaultAccent;
        // An empty body is treated like a 401: nobody is signed in, and that is no error.
        QTest::newRow("nobody signed in (empty body)")
            << QByteArray("") << false << "" << kDefaultAccent;
        QTest::newRow("user with a colour")
            << QJsonDocument(userJson("ann", 10, { { "theme_color", "7C6CFF" } })).toJson() << true
            << "" << QColor(0x7C6CFF);
        QTest::newRow("user without a colour")
            << QJsonDocument(userJson("ann", 10)).toJson() << true << "" << kDefaultAccent;
        // An empty colour counts as no colour and leaves the default accent in place.
        QTest::newRow("user with an empty colour")
            << QJsonDocument(userJson("ann", 10, { { "theme_color", "" } })).toJson() << true << ""
            << kDefaultAccent;
        QTest::newRow("backend fails")
            << QByteArray("500") << false << "database gone" << kDefaultAccent;
        // The points are text where a number is needed. The whole user is then refused, so nobody
        // is signed in, and the star asks for some error text without fixing its wording.
        QTest::newRow("malformed user")
            << QJsonDocument(userJson("ann", 10, { { "points", "many" } })).toJson() << false << "*"
            << kDefaultAccent;
    }
    void load()
    {
        QFETCH(QByteArray, reply);
        QFETCH(bool, signedIn);
        QFETCH(QString, error);
        QFETCH(QColor, accent);

        Rig rig;
        // The 401 marker needs no branch, because the rig already answers that way.
        if (reply == "500")
            rig.backend.server.on("GET", "/api/user/me", failing(500, "database gone"));
        else if (reply != "401")
            rig.backend.server.on("GET", "/api/user/me", ScriptedReply::raw(reply));
        // Attached before open() so that a signal sent during the call itself is counted.
        QSignalSpy changes(rig.state.get(), &UserState::changed);
        rig.state->open();
        // The event loop has not run yet, so no reply can have arrived: this one signal announces
        // the loading and not its outcome.
        QCOMPARE(changes.count(), 1);
        QVERIFY(rig.state->account().loading());
        // Keeps the event loop running until the reply has been handled, as open() hands back no
        // task to wait for.
        QTRY_VERIFY(!rig.state->account().loading());

        QCOMPARE(rig.state->account().signedIn(), signedIn);
        if (error.isEmpty())
            QVERIFY(!rig.state->account().loadError());
        else if (error == "*")
            QVERIFY(rig.state->account().loadError()
                    && !rig.state->account().loadError()->isEmpty());
        else
            QCOMPARE(rig.state->account().loadError(), std::optional<QString>(error));
        QCOMPARE(OrvyPalette::accent(), accent);
        QVERIFY(rig.state->account().loginMode());
        // A failed load is reported through loadError on the page, not as a passing notice.
        QVERIFY(rig.toasts.isEmpty());
    }

    // The last column holds a translation key, which the test passes through T(). The rows also
    // fix the order of the checks: with name, password and answer all missing, the complaint is
    // about the name and password.
    void refusedSubmitSendsNothing_data()
    {
        QTest::addColumn<bool>("registering");
        QTest::addColumn<QString>("username");
        QTest::addColumn<QString>("password");
        QTest::addColumn<QString>("answer");
        QTest::addColumn<QString>("notice");

        QTest::newRow("empty name") << false << ""
                                    << "secret"
                                    << ""
                                    << "user.fillAll";
        // The name is judged after trimming. A password of spaces, on the other hand, is accepted,
        // as the login test below shows.
        QTest::newRow("name of spaces") << false << "   "
                                        << "secret"
                                        << ""
                                        << "user.fillAll";
        QTest::newRow("empty password") << false << "ann"
                                        << ""
                                        << ""
                                        << "user.fillAll";
        QTest::newRow("registering: both empty") << true << ""
                                                 << ""
                                                 << ""
                                                 << "user.fillAll";
        QTest::newRow("registering: no answer") << true << "ann"
                                                << "pw"
                                                << ""
                                                << "user.fillCaptcha";
        QTest::newRow("registering: answer of spaces") << true << "ann"
                                                       << "pw"
                                                       << "  "
                                                       << "user.fillCaptcha";
    }
    void refusedSubmitSendsNothing()
    {
        QFETCH(bool, registering);
        QFETCH(QString, username);
        QFETCH(QString, password);
        QFETCH(QString, answer);
        QFETCH(QString, notice);

        Rig rig;
        rig.openSignedOut();
        rig.backend.server.on(
            "GET", "/api/user/captcha",
            ScriptedReply::json(QJsonObject { { "id", "c1" }, { "question", "3 + 4 = ?" } }));
        // Entering registration fetches the captcha scripted above, so the rows without an answer
        // fail for the answer and not for a missing question.
        if (registering)
            OrvyTest::runTask(rig.state->account().switchMode());
        // The inputs are set after the mode switch because switching empties the captcha answer.
        rig.state->account().setUsernameInput(username);
        rig.state->account().setPasswordInput(password);
        rig.state->account().setCaptchaAnswerInput(answer);
        // Forgets the requests made while setting up, so that the check below sees only what
        // submit() sends.
        rig.backend.server.clearRequests();
        // Created after the inputs are set, so signals from the setup do not count.
        QSignalSpy changes(rig.state.get(), &UserState::changed);

        OrvyTest::runTask(rig.state->account().submit());
        QCOMPARE(rig.toasts, QStringList { T(notice) });
        QVERIFY(rig.backend.calls().isEmpty());
        // The refusal comes before the busy state is entered; otherwise the page would be told of
        // a change.
        QCOMPARE(changes.count(), 0);
        QVERIFY(!rig.state->account().submitting());
    }

    void registeringWithoutACaptchaSendsNothing()
    {
        Rig rig;
        rig.openSignedOut();
        // The captcha could not be fetched on entering registration.
        rig.backend.server.on("GET", "/api/user/captcha", failing(503, "captcha asleep"));
        OrvyTest::runTask(rig.state->account().switchMode());
        // The mode changes although the fetch failed. The user stays in registration, sees the
        // backend's own text as a notice and has no question to answer.
        QVERIFY(!rig.state->account().loginMode());
        QVERIFY(!rig.state->account().captcha());
        QCOMPARE(rig.lastToast(), QString("captcha asleep"));
        QCOMPARE(rig.state->account().captchaText(), T("user.captcha"));

        rig.state->account().setUsernameInput("ann");
        rig.state->account().setPasswordInput("pw");
        // The name, password and answer are filled in so that the earlier checks pass and the
        // missing captcha is the one thing left to refuse.
        rig.state->account().setCaptchaAnswerInput("7");
        rig.backend.server.clearRequests();
        OrvyTest::runTask(rig.state->account().submit());
        QCOMPARE(rig.lastToast(), T("user.captchaMissing"));
        QVERIFY(rig.backend.calls().isEmpty());
    }

    void loginSendsTheNameTrimmedAndThePasswordAsTyped()
    {
        Rig rig;
        rig.openSignedOut();
        rig.backend.server.on("POST", "/api/user/login",
                              ScriptedReply::json(QJsonObject { { "session_token", "tok" } }));
        rig.state->account().setUsernameInput("  ann\t");
        // Three spaces are a password like any other: not trimmed, not taken for empty.
        rig.state->account().setPasswordInput("   ");
        rig.backend.server.clearRequests();
        // The scripted me still answers 401 until the login has been sent.
        rig.backend.server.on("GET", "/api/user/me", ScriptedReply::json(userJson("ann", 5)));

        // The busy state is over by the time runTask returns, so it has to be caught while the
        // task runs, through the signals it sends.
        bool sawBusy = false;
        connect(rig.state.get(), &UserState::changed, this,
                [&] { sawBusy = sawBusy || rig.state->account().submitting(); });
        OrvyTest::runTask(rig.state->account().submit());
        QVERIFY(sawBusy);
        // A login reply carries just the token. The user's record comes from a second request,
        // which must therefore follow the first.
        QCOMPARE(rig.backend.calls(), (QStringList { "POST /api/user/login", "GET /api/user/me" }));
        QCOMPARE(bodyOf(rig.backend.lastBody("/api/user/login")),
                 (QJsonObject { { "username", "ann" }, { "password", "   " } }));
        // The second request went out with the user's token.
        QCOMPARE(rig.backend.server.requests().last().header("X-User-Token"), QByteArray("tok"));

        QVERIFY(rig.state->account().signedIn());
        QCOMPARE(rig.state->account().user()->username, QString("ann"));
        QVERIFY(!rig.state->account().submitting());
        // Name and password are cleared after a success; the failure tests below show that they
        // stay when the backend refuses.
        QVERIFY(rig.state->account().usernameInput().isEmpty());
        QVERIFY(rig.state->account().passwordInput().isEmpty());
        QCOMPARE(rig.toasts, QStringList { T("user.loginSuccess") });
        QVERIFY(rig.state->account().loginMode());
    }

    // One submit leads to three requests: register, log in with the same name and password, then
    // load the user. The user gives one set of inputs and gets one notice.
    void registrationIsFollowedByALogin()
    {
        Rig rig;
        rig.openSignedOut();
        rig.backend.server.on(
            "GET", "/api/user/captcha",
            ScriptedReply::json(QJsonObject { { "id", "c1" }, { "question", "3 + 4 = ?" } }));
        rig.backend.server.on("POST", "/api/user/register",
                              ScriptedReply::json(QJsonObject { { "message", "注册成功" } }));
        rig.backend.server.on("POST", "/api/user/login",
                              ScriptedReply::json(QJsonObject { { "session_token", "tok" } }));
        OrvyTest::runTask(rig.state->account().switchMode());
        QCOMPARE(rig.state->account().captchaText(), QString("3 + 4 = ?"));
        // Scripted after the page has opened signed out, so that the load at the end of the submit
        // finds a user and a colour.
        rig.backend.server.on(
            "GET", "/api/user/me",
            ScriptedReply::json(userJson("bo", 0, { { "theme_color", "27AE60" } })));
        // The name and the answer are sent without their outer spaces, while the password keeps
        // its inner one.
        rig.state->account().setUsernameInput(" bo ");
        rig.state->account().setPasswordInput("pw pw");
        rig.state->account().setCaptchaAnswerInput(" 7 ");
        rig.backend.server.clearRequests();

        OrvyTest::runTask(rig.state->account().submit());
        QCOMPARE(rig.backend.calls(),
                 (QStringList { "POST /api/user/register", "POST /api/user/login",
                                "GET /api/user/me" }));
        // Compared as raw bytes, because a comparison of parsed objects would not notice a change
        // of member order.
        const QByteArray registration = rig.backend.lastBody("/api/user/register");
        // Members in the order the backend documents.
        QCOMPARE(
            registration,
            QByteArray(R"({"username":"bo","password":"pw pw","captchaId":"c1","captcha":"7"})"));
        QCOMPARE(bodyOf(rig.backend.lastBody("/api/user/login")),
                 (QJsonObject { { "username", "bo" }, { "password", "pw pw" } }));
        QVERIFY(rig.state->account().signedIn());
        // The question has been used up and is dropped together with its answer.
        QVERIFY(!rig.state->account().captcha());
        QVERIFY(rig.state->account().captchaAnswerInput().isEmpty());
        // The registration notice stands alone: the login that follows does not add its own
        // success notice.
        QCOMPARE(rig.toasts, QStringList { T("user.registerSuccess") });
        QCOMPARE(OrvyPalette::accent(), QColor(0x27AE60));
        // The mode stays for the next time the card is shown.
        QVERIFY(!rig.state->account().loginMode());
    }

    void failedRegistrationFetchesAFreshCaptcha()
    {
        Rig rig;
        rig.openSignedOut();
        int captchas = 0;
        // Numbers each question, so a fresh one can be told from the old: the first is c1 with 1 +
        // 1, the second c2 with 2 + 1.
        rig.backend.server.on("GET", "/api/user/captcha", [&](const OrvyTest::ScriptedRequest &) {
            ++captchas;
            return ScriptedReply::json(
                QJsonObject { { "id", QString("c%1").arg(captchas) },
                              { "question", QString("%1 + 1 = ?").arg(captchas) } });
        });
        rig.backend.server.on("POST", "/api/user/register", failing(400, "Wrong captcha answer"));
        OrvyTest::runTask(rig.state->account().switchMode());
        rig.state->account().setUsernameInput("bo");
        rig.state->account().setPasswordInput("pw");
        rig.state->account().setCaptchaAnswerInput("5");

        OrvyTest::runTask(rig.state->account().submit());
        QCOMPARE(rig.lastToast(), QString("Wrong captcha answer"));
        QVERIFY(!rig.state->account().submitting());
        QVERIFY(!rig.state->account().signedIn());
        // A refused registration ends the chain, so no login is tried with an account that was not
        // created.
        QCOMPARE(rig.backend.requestsTo("POST", "/api/user/login"), 0);
        // Waits instead of comparing at once, since the new captcha may still be on its way when
        // submit() has finished.
        QTRY_COMPARE(captchas, 2);
        // A second wait is needed: the counter rises when the server gets the request, but the
        // text changes once the page has handled the reply.
        QTRY_COMPARE(rig.state->account().captchaText(), QString("2 + 1 = ?"));
        QCOMPARE(rig.state->account().captcha()->id, QString("c2"));
        // The answer belonged to the old question; name and password stay.
        QVERIFY(rig.state->account().captchaAnswerInput().isEmpty());
        QCOMPARE(rig.state->account().usernameInput(), QString("bo"));
        QCOMPARE(rig.state->account().passwordInput(), QString("pw"));
    }

    // Logging in uses no captcha, so a refusal must not fetch one. A 401 here is a failure with a
    // text to show, unlike the 401 for the current user, which just means nobody is signed in.
    void failedLoginFetchesNoCaptcha()
    {
        Rig rig;
        rig.openSignedOut();
        rig.backend.server.on("POST", "/api/user/login",
                              failing(401, "Wrong user name or password"));
        rig.state->account().setUsernameInput("ann");
        rig.state->account().setPasswordInput("nope");
        OrvyTest::runTask(rig.state->account().submit());
        QCOMPARE(rig.toasts, QStringList { "Wrong user name or password" });
        QCOMPARE(rig.backend.requestsTo("GET", "/api/user/captcha"), 0);
        QCOMPARE(rig.state->account().passwordInput(), QString("nope"));
        QVERIFY(!rig.state->account().signedIn());
        QVERIFY(!rig.state->account().submitting());
    }

    void aSecondSubmitWhileOneRunsIsIgnored()
    {
        Rig rig;
        rig.openSignedOut();
        ScriptedReply slow = ScriptedReply::json(QJsonObject { { "session_token", "tok" } });
        // Holds the first login open long enough for the second submit to arrive while it is still
        // running.
        slow.delay = 150ms;
        rig.backend.server.on("POST", "/api/user/login", slow);
        rig.state->account().setUsernameInput("ann");
        rig.state->account().setPasswordInput("pw");
        auto first = rig.state->account().submit();
        // True as soon as submit() returns and before the event loop runs. The second call relies
        // on this: a flag set later would let it through.
        QVERIFY(rig.state->account().submitting());
        OrvyTest::runTask(rig.state->account().submit());
        // The ignored call must not disturb the first one, which still has to finish normally.
        QVERIFY(OrvyTest::runTask(std::move(first)).succeeded());
        QCOMPARE(rig.backend.requestsTo("POST", "/api/user/login"), 1);
    }

    // The delayed reply makes the time between pressing the switch and receiving the question
    // visible. The mode, the loading text and the emptied answer must all be in place at once,
    // without waiting for the backend.
    void modeSwitch()
    {
        Rig rig;
        rig.openSignedOut();
        ScriptedReply question
            = ScriptedReply::json(QJsonObject { { "id", "c1" }, { "question", "2 × 3 = ?" } });
        question.delay = 100ms;
        rig.backend.server.on("GET", "/api/user/captcha", question);
        rig.state->account().setCaptchaAnswerInput("old");

        auto entering = rig.state->account().switchMode();
        QVERIFY(!rig.state->account().loginMode());
        QVERIFY(rig.state->account().captchaLoading());
        QCOMPARE(rig.state->account().captchaText(), T("common.loading"));
        // An answer typed earlier belongs to another question, so it goes as soon as the switch is
        // pressed.
        QVERIFY(rig.state->account().captchaAnswerInput().isEmpty());
        QVERIFY(OrvyTest::runTask(std::move(entering)).succeeded());
        QVERIFY(!rig.state->account().captchaLoading());
        QCOMPARE(rig.state->account().captchaText(), QString("2 × 3 = ?"));

        // Back to login: the question is dropped and none is fetched.
        OrvyTest::runTask(rig.state->account().switchMode());
        QVERIFY(rig.state->account().loginMode());
        QVERIFY(!rig.state->account().captcha());
        // Counts both switches together: the one into registration fetched a question and the one
        // back did not.
        QCOMPARE(rig.backend.requestsTo("GET", "/api/user/captcha"), 1);
    }

    void signinReplies_data()
    {
        QTest::addColumn<QJsonObject>("reply");
        QTest::addColumn<QString>("notice");
        QTest::addColumn<int>("points"); // afterwards

        // The record holds 20 points before the sign-in and the reply offers 999. The expected 20
        // shows that a reply saying the day is already signed leaves the held user alone.
        QTest::newRow("already signed, with a user") << QJsonObject {
            { "message", "今日已签到" }, { "reward", 0 }, { "user", userJson("ann", 999) }
        } << "Already signed in today" << 20;
        // The user in the reply replaces the held record: the 32 points come from there and are
        // not worked out as 20 + 12 by the page.
        QTest::newRow("signed, with a user")
            << QJsonObject { { "message", "签到成功" },
                             { "reward", 12 },
                             { "user", userJson("ann", 32, { { "today_signed", true } }) } }
            << "Signed in +12 Points" << 32;
        // A missing reward counts as 0, and without a user in the reply the points stay as they
        // were.
        QTest::newRow("no reward, no user")
            << QJsonObject { { "message", "ok" } } << "Signed in +0 Points" << 20;
        // The fraction is cut off, not rounded: 10.9 shows as 10. The message is missing too and
        // is not needed.
        QTest::newRow("fractional reward")
            << QJsonObject { { "reward", 10.9 } } << "Signed in +10 Points" << 20;
        // A user that is not an object spoils the whole reply, so even the valid reward of 10
        // gives no success notice.
        QTest::newRow("user of the wrong type")
            << QJsonObject { { "reward", 10 }, { "user", "ann" } } << "*" << 20;
    }
    void signinReplies()
    {
        QFETCH(QJsonObject, reply);
        QFETCH(QString, notice);
        QFETCH(int, points);

        Rig rig;
        rig.openAs(userJson("ann", 20));
        rig.backend.server.on("POST", "/api/user/signin", ScriptedReply::json(reply));
        OrvyTest::runTask(rig.state->account().signin());
        QCOMPARE(rig.toasts.size(), 1);
        // The star asks for some text that is not the success notice and leaves its wording open.
        if (notice == "*")
            QVERIFY(!rig.lastToast().isEmpty() && !rig.lastToast().startsWith("Signed in"));
        else
            QCOMPARE(rig.lastToast(), notice);
        QCOMPARE(rig.state->account().user()->points, points);
    }

    // The backend's text is shown as it is. Although the status is 401, the user stays signed in
    // with the same points.
    void signinFailureShowsItsText()
    {
        Rig rig;
        rig.openAs(userJson("ann", 20));
        rig.backend.server.on("POST", "/api/user/signin", failing(401, "Please log in"));
        OrvyTest::runTask(rig.state->account().signin());
        QCOMPARE(rig.toasts, QStringList { "Please log in" });
        QCOMPARE(rig.state->account().user()->points, 20);
    }

    void signinDoesNotReapplyTheColour()
    {
        Rig rig;
        rig.openAs(userJson("ann", 20, { { "theme_color", "E74C3C" } }));
        // A colour that neither the user nor the palette has. If signing in applied the colour
        // from the reply, E74C3C would replace it and the last comparison would fail.
        OrvyPalette::setAccent(QColor(0x123456));
        rig.backend.server.on(
            "POST", "/api/user/signin",
            ScriptedReply::json(
                QJsonObject { { "reward", 10 },
                              { "user", userJson("ann", 30, { { "theme_color", "E74C3C" } }) } }));
        OrvyTest::runTask(rig.state->account().signin());
        QCOMPARE(OrvyPalette::accent(), QColor(0x123456));
    }

    void logoutResetsTheAccentAndKeepsThePick()
    {
        Rig rig;
        // Even the free blue is replaced by the palette's own default.
        rig.openAs(userJson("ann", 20, { { "theme_color", "4A90D9" } }));
        QCOMPARE(OrvyPalette::accent(), QColor(0x4A90D9));
        rig.state->pastimes().seed(1);
        rig.state->pastimes().rollFortune();
        // Ends the roll by hand, without waiting for the real pause, so there is a fortune for the
        // logout to clear.
        QVERIFY(FakeOneShotTimer::fire(rig.timer));
        QVERIFY(rig.state->pastimes().fortune());
        rig.state->pastimes().setOptionAInput("tea");
        rig.state->pastimes().setOptionBInput("coffee");
        rig.state->pastimes().pickRandom();
        const auto picked = rig.state->pastimes().pickResult();
        QVERIFY(picked);

        // The logout must not depend on the backend: even after a failure the user is gone and the
        // last notice is the usual one.
        rig.backend.server.on("POST", "/api/user/logout", failing(500, "ignored"));
        OrvyTest::runTask(rig.state->account().logout());
        QVERIFY(!rig.state->account().signedIn());
        // The fortune goes with the user, while the random pick and the options typed for it stay
        // on the page.
        QVERIFY(!rig.state->pastimes().fortune());
        QCOMPARE(rig.state->pastimes().pickResult(), picked);
        QCOMPARE(rig.state->pastimes().optionAInput(), QString("tea"));
        QCOMPARE(OrvyPalette::accent(), kDefaultAccent);
        QCOMPARE(rig.lastToast(), T("user.logoutDone"));
        QVERIFY(rig.state->account().loginMode());
    }

    // The held user has 60 points and the colour 9B59B6, and each row asks for E74C3C. The last
    // column matters where the change succeeds; for the refused and malformed rows the test
    // expects an untouched accent instead.
    void changeTheme_data()
    {
        QTest::addColumn<ScriptedReply>("reply");
        QTest::addColumn<QString>("notice");
        QTest::addColumn<int>("points");
        QTest::addColumn<QColor>("accent");

        QTest::newRow("bought, with the user") << ScriptedReply::json(QJsonObject {
            { "refunded", 0 }, { "user", userJson("ann", 10, { { "theme_color", "E74C3C" } }) } })
                                               << "Theme color updated" << 10 << QColor(0xE74C3C);
        // The reply names 27AE60 although E74C3C was requested, which shows that the accent
        // follows the returned record and not the request.
        QTest::newRow("refund of 40") << ScriptedReply::json(QJsonObject {
            { "refunded", 40 },
            { "user",
              userJson("ann", 50, { { "theme_color", "27AE60" }, { "refund_seconds", 3599 } }) } })
                                      << "Theme color updated，refunded +40" << 50
                                      << QColor(0x27AE60);
        // Without a user the accent comes from the record the page already has.
        QTest::newRow("no user in the reply")
            << ScriptedReply::json(QJsonObject { { "refunded", 12.7 } })
            << "Theme color updated，refunded +12" << 60 << QColor(0x9B59B6);
        QTest::newRow("refused") << failing(400, "Not enough points: 150 needed, you have 60")
                                 << "Not enough points: 150 needed, you have 60" << 60
                                 << QColor(0x9B59B6);
        // The refund is text where a number is needed, so the reply is refused as a whole: the
        // valid user beside it is not taken over and the points stay at 60.
        QTest::newRow("malformed refund") << ScriptedReply::json(
            QJsonObject { { "refunded", "40" },
                          { "user", userJson("ann", 10, { { "theme_color", "E74C3C" } }) } })
                                          << "*" << 60 << QColor(0x9B59B6);
    }
    void changeTheme()
    {
        QFETCH(ScriptedReply, reply);
        QFETCH(QString, notice);
        QFETCH(int, points);
        QFETCH(QColor, accent);

        Rig rig;
        rig.openAs(userJson("ann", 60, { { "theme_color", "9B59B6" } }));
        // Opening the page has applied 9B59B6. Moving the accent away from it lets the checks
        // below tell a colour applied again from one left alone.
        OrvyPalette::setAccent(kDefaultAccent);
        rig.backend.server.on("POST", "/api/user/theme", reply);
        OrvyTest::runTask(rig.state->themeColors().changeTheme("E74C3C"));
        QCOMPARE(bodyOf(rig.backend.lastBody("/api/user/theme")),
                 (QJsonObject { { "color", "E74C3C" } }));
        QCOMPARE(rig.toasts.size(), 1);
        if (notice == "*")
            QVERIFY(!rig.lastToast().startsWith("Theme color updated"));
        else
            QCOMPARE(rig.lastToast(), notice);
        QCOMPARE(rig.state->account().user()->points, points);
        if (notice == "*" || notice.startsWith("Not enough"))
            QCOMPARE(OrvyPalette::accent(), kDefaultAccent); // nothing re-applied
        else
            QCOMPARE(OrvyPalette::accent(), accent);
    }

    void signedOutColourChoicesSendNothing()
    {
        Rig rig;
        rig.openSignedOut();
        // An answer is ready, so if the prompt were opened by mistake it would return a colour and
        // a request would follow.
        rig.prompt.answer = "7C6CFF";
        rig.backend.server.clearRequests();
        OrvyTest::runTask(rig.state->themeColors().changeTheme("4A90D9"));
        OrvyTest::runTask(rig.state->themeColors().pickCustomColor());
        QCOMPARE(rig.toasts, (QStringList { T("user.loginFirst"), T("user.loginFirst") }));
        // The fake prompt records each opening text. An empty list means the sign-in check comes
        // before the question, so the user does not pick a colour in vain.
        QVERIFY(rig.prompt.initialTexts.isEmpty());
        QVERIFY(rig.backend.calls().isEmpty());
    }

    // An empty answer stands for a cancelled prompt, after which nothing may be sent.
    void customColour_data()
    {
        QTest::addColumn<std::optional<QString>>("answer");
        QTest::addColumn<int>("sent");
        QTest::newRow("confirmed") << std::optional<QString>("7C6CFF") << 1;
        QTest::newRow("cancelled") << std::optional<QString>() << 0;
    }
    void customColour()
    {
        QFETCH(std::optional<QString>, answer);
        QFETCH(int, sent);
        Rig rig;
        rig.openAs(userJson("ann", 200));
        rig.prompt.answer = answer;
        // This reply has no refund member, which is accepted and does not stop the new user from
        // being taken over.
        rig.backend.server.on(
            "POST", "/api/user/theme",
            ScriptedReply::json(
                QJsonObject { { "user", userJson("ann", 50, { { "theme_color", "7C6CFF" } }) } }));
        OrvyTest::runTask(rig.state->themeColors().pickCustomColor());
        // The prompt opens once, in both rows, with a suggested colour that carries a hash. The
        // answer and the request that follows use the form without it.
        QCOMPARE(rig.prompt.initialTexts, QStringList { "#7C6CFF" });
        QCOMPARE(rig.backend.requestsTo("POST", "/api/user/theme"), sent);
        if (sent) {
            QCOMPARE(bodyOf(rig.backend.lastBody("/api/user/theme")),
                     (QJsonObject { { "color", "7C6CFF" } }));
            // 7C6CFF matches none of the presets, so the card has to mark the custom colour.
            QVERIFY(rig.state->themeColors().themeRules().isCustomSelected());
            QCOMPARE(OrvyPalette::accent(), QColor(0x7C6CFF));
        } else {
            // Cancelling is the user's own choice and gives no notice.
            QVERIFY(rig.toasts.isEmpty());
        }
    }

    void fortuneRoll()
    {
        Rig rig;
        rig.state->pastimes().seed(4242);
        // Runs beside the state's generator across the rounds. Since a roll takes one draw, an
        // extra draw by the ignored second press would put the two out of step.
        QRandomGenerator reference(4242);
        QSignalSpy changes(rig.state.get(), &UserState::changed);
        for (int round = 0; round < 3; ++round) {
            rig.state->pastimes().rollFortune();
            QVERIFY(rig.state->pastimes().rolling());
            // Pressing again while it runs changes nothing.
            rig.state->pastimes().rollFortune();
            // The record lists each pause asked of the timer. One more per round, despite two
            // presses, shows that the second press started nothing.
            QCOMPARE(rig.timer.pauses.size(), round + 1);
            QCOMPARE(rig.timer.pauses.last(), 260ms);
            QVERIFY(FakeOneShotTimer::fire(rig.timer));
            QVERIFY(!rig.state->pastimes().rolling());
            const int expected = int(reference.bounded(101u));
            QCOMPARE(rig.state->pastimes().fortune()->value, expected);
            QCOMPARE(rig.state->pastimes().fortune()->text, FortuneResult::verdictFor(expected));
        }
        // Three rounds with two signals each, one when the roll starts and one when it ends; the
        // ignored presses add none.
        QCOMPARE(changes.count(), 6);
        // The pastimes never ask the backend.
        QVERIFY(rig.backend.calls().isEmpty());
    }

    void fortuneRollOnTheRealTimer()
    {
        UserTest::Backend backend;
        // No colour is asked for here, so there is no prompt, and without a given PastimeState the
        // state uses its real timer.
        UserState state(backend.controller.get(), nullptr);
        state.pastimes().rollFortune();
        QVERIFY(state.pastimes().rolling());
        QTRY_VERIFY(!state.pastimes().rolling());
        QVERIFY(state.pastimes().fortune());
        // The generator is not seeded, so just the range can be checked and not a particular
        // value.
        QVERIFY(state.pastimes().fortune()->value >= 0 && state.pastimes().fortune()->value <= 100);
    }

    // The page closes within the roll, on the real timer: the timer goes with
    // the page, so nothing is left to run into the closed page when the
    // roll's pause would have ended.
    void closingWithinTheRollDropsIt()
    {
        UserTest::Backend backend;
        auto state = std::make_unique<UserState>(backend.controller.get(), nullptr);
        state->pastimes().rollFortune();
        QVERIFY(state->pastimes().rolling());
        // A QPointer turns null when its object is destroyed, which proves that the page is really
        // gone and not kept alive by the running roll.
        QPointer<UserState> watched(state.get());
        state.reset();
        QVERIFY(!watched);
        QTimer pastTheRoll;
        pastTheRoll.setSingleShot(true);
        // The default timer type may be a few percent early or late. The precise one, started for
        // twice the roll's pause, ends clearly after the roll would have.
        pastTheRoll.setTimerType(Qt::PreciseTimer);
        QSignalSpy ended(&pastTheRoll, &QTimer::timeout);
        pastTheRoll.start(2 * PastimeState::kRollDelay);
        // Runs the event loop past the end of the roll. There is nothing to compare afterwards: a
        // timer left behind would fire during this wait and call into the destroyed page.
        QVERIFY(ended.wait());
    }

    void pickRules()
    {
        Rig rig;
        rig.state->pastimes().seed(5);
        // Both options become the same text once trimmed, so the result is known whatever the draw
        // gives.
        rig.state->pastimes().setOptionAInput(" tea ");
        rig.state->pastimes().setOptionBInput(" tea");
        rig.state->pastimes().pickRandom();
        QCOMPARE(rig.state->pastimes().pickResult(), std::optional<QString>("tea"));
        QVERIFY(rig.toasts.isEmpty());

        // An option of spaces is empty: a notice, and the last result stays.
        rig.state->pastimes().setOptionBInput("   ");
        QSignalSpy changes(rig.state.get(), &UserState::changed);
        rig.state->pastimes().pickRandom();
        QCOMPARE(rig.toasts, QStringList { T("user.fillOptions") });
        QCOMPARE(rig.state->pastimes().pickResult(), std::optional<QString>("tea"));
        // A refused pick leaves the page as it was, so no change is announced.
        QCOMPARE(changes.count(), 0);

        rig.state->pastimes().setOptionAInput("A");
        rig.state->pastimes().setOptionBInput("B");
        QRandomGenerator reference;
        // Seeding again is needed because the pick above may have moved the generator on. From
        // here both start at the same point, and 0 stands for A and 1 for B.
        rig.state->pastimes().seed(77);
        reference.seed(77);
        for (int i = 0; i < 16; ++i) {
            rig.state->pastimes().pickRandom();
            QCOMPARE(*rig.state->pastimes().pickResult(), reference.bounded(2u) == 0 ? "A" : "B");
        }
    }

    // Closes the page while four requests are under way. Each task has to notice on its return
    // that the state is gone, and finish without touching it, giving a notice or setting the
    // accent.
    void aClosedPageTakesNoOutcome()
    {
        Rig rig;
        rig.openAs(userJson("ann", 20));
        for (const QByteArray path :
             { "/api/user/signin", "/api/user/theme", "/api/user/logout" }) {
            // One reply serves all three paths. It is a success carrying a user, so an operation
            // that carried on after the close would have something to apply.
            ScriptedReply slow = ScriptedReply::json(
                QJsonObject { { "reward", 10 }, { "user", userJson("ann", 30) } });
            slow.delay = 100ms;
            rig.backend.server.on("POST", path, slow);
        }
        // Scripted after openAs(), which needed a prompt answer; from here on a load takes as long
        // as the other operations.
        ScriptedReply slowMe = ScriptedReply::json(userJson("ann", 20));
        slowMe.delay = 100ms;
        rig.backend.server.on("GET", "/api/user/me", slowMe);
        rig.state->account().setUsernameInput("ann");
        rig.state->account().setPasswordInput("pw");

        // The four are started without running the event loop in between, so none can have
        // received its reply when the page closes. The test holds the tasks, so they outlive the
        // state.
        auto loading = rig.state->account().loadUser();
        auto signing = rig.state->account().signin();
        auto theming = rig.state->themeColors().changeTheme("E74C3C");
        auto leaving = rig.state->account().logout();
        QPointer<UserState> watched(rig.state.get());
        const int toastsBefore = int(rig.toasts.size());
        // A marker colour, set after the operations have started, so any later change of the
        // accent comes from an outcome applied too late.
        OrvyPalette::setAccent(QColor(0x123456));
        rig.state.reset(); // the page closes
        // The delayed replies arrive during these runs. Each task must end normally, since a
        // closed page counts neither as an error nor as a reason to hang.
        for (auto *task : { &loading, &signing, &theming, &leaving })
            QVERIFY(OrvyTest::runTask(std::move(*task)).succeeded());
        QVERIFY(!watched);
        QCOMPARE(rig.toasts.size(), toastsBefore);
        // Not even the logout's reset of the accent runs for a closed page.
        QCOMPARE(OrvyPalette::accent(), QColor(0x123456));
    }
};

// Colours and palette values work without a window, so a QCoreApplication is enough for the event
// loop that replies and timers need.
QTEST_GUILESS_MAIN(TestUserState)
#include "test_user_state.moc"
