// Every backend operation: its request, its time limit, the shape checks of
// its reply and the three operations that touch the user token.
#include "discovery_fixture.h"

#include "core/api/api_client.h"
#include "support/closed_port.h"
#include "support/scripted_http_server.h"
#include "support/task_runner.h"

#include <QJsonArray>
#include <QtTest>

#include <functional>

using namespace orvy;

using OrvyTest::ScriptedReply;

namespace {

// JSON written with single quotes, which keeps it readable in a plain literal.
QByteArray q(const char *text)
{
    // Each single quote becomes a double quote, so a text passed here can't hold an apostrophe of
    // its own: q("{'force':true}") gives {"force":true}.
    return QByteArray(text).replace('\'', '"');
}

// Gives operations with different result types the one type Task<void>, so that a single table can
// hold them all. The task is taken by value and so lives in this coroutine's frame until it is
// done.
template<typename T> QCoro::Task<void> discardResult(QCoro::Task<T> task)
{
    // Only the value is dropped. An exception from the operation leaves through this co_await, so
    // the caller still sees its type in the result.
    co_await task;
}

// Starts the named operation with fixed arguments.
QCoro::Task<void> startOperation(OrvyApi &api, const QString &name)
{
    // Built once, on the first call. The keys are the strings in the "operation" column of the
    // data tables, and the arguments here are what those rows expect in the path, query and body,
    // so a change on one side needs the same change on the other.
    static const QHash<QString, std::function<QCoro::Task<void>(OrvyApi &)>> operations {
        { "health", [](OrvyApi &a) { return discardResult(a.health()); } },
        { "settings", [](OrvyApi &a) { return discardResult(a.settings()); } },
        { "saveSettings",
          [](OrvyApi &a) { return discardResult(a.saveSettings({ .memoryAuto = false })); } },
        { "checkUpdate", [](OrvyApi &a) { return discardResult(a.checkUpdate()); } },
        { "models", [](OrvyApi &a) { return discardResult(a.models()); } },
        { "launchModel",
          [](OrvyApi &a) { return discardResult(a.launchModel("earth-rotation")); } },
        { "deleteModel",
          [](OrvyApi &a) { return discardResult(a.deleteModel("earth-rotation")); } },
        { "openFolder", [](OrvyApi &a) { return discardResult(a.openFolder("/models/earth")); } },
        { "openUrl",
          [](OrvyApi &a) { return discardResult(a.openUrl("https://example.org/a?b=c")); } },
        { "sources", [](OrvyApi &a) { return discardResult(a.sources()); } },
        { "remoteModels", [](OrvyApi &a) { return discardResult(a.remoteModels()); } },
        { "remoteModels(source)",
          [](OrvyApi &a) { return discardResult(a.remoteModels("sample source")); } },
        { "startDownload", [](OrvyApi &a) { return discardResult(a.startDownload("s1", "m1")); } },
        { "jobs", [](OrvyApi &a) { return discardResult(a.jobs()); } },
        { "cancelJob", [](OrvyApi &a) { return discardResult(a.cancelJob("j1")); } },
        { "retryJob", [](OrvyApi &a) { return discardResult(a.retryJob("j1")); } },
        { "removeJob", [](OrvyApi &a) { return discardResult(a.removeJob("j1")); } },
        { "clearFinished", [](OrvyApi &a) { return discardResult(a.clearFinished()); } },
        { "about", [](OrvyApi &a) { return discardResult(a.about()); } },
        { "redownloadLauncher", [](OrvyApi &a) { return discardResult(a.redownloadLauncher()); } },
        { "captcha", [](OrvyApi &a) { return discardResult(a.captcha()); } },
        { "registerUser",
          [](OrvyApi &a) { return discardResult(a.registerUser("ada", "pw", "42", "c1")); } },
        { "login", [](OrvyApi &a) { return discardResult(a.login("ada", "pw")); } },
        { "me", [](OrvyApi &a) { return discardResult(a.me()); } },
        { "signin", [](OrvyApi &a) { return discardResult(a.signin()); } },
        { "changeTheme", [](OrvyApi &a) { return discardResult(a.changeTheme("#ff8800")); } },
        { "logout", [](OrvyApi &a) { return a.logout(); } },
    };
    // An unknown name yields an empty std::function, and calling that throws
    // std::bad_function_call. This function is no coroutine itself, so the name is read before it
    // returns and need not outlive the call.
    return operations.value(name)(api);
}

} // namespace

// Each test scripts the server's replies, runs one or more operations to their end and then looks
// at the result, the recorded requests and the user token. The token is read through a static
// function and is shared by all OrvyApi objects in the process, so tests that depend on it first
// sign in to reach a known state.
class TestApiOperations : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<DiscoveryFixture> m_fixture;
    std::unique_ptr<OrvyTest::ScriptedHttpServer> m_server;
    std::unique_ptr<OrvyApi> m_api;

    // The body goes out byte for byte, which lets a test send an empty body or broken JSON. A test
    // may call this again for the same method and path between requests, as decodedValues() does
    // for the settings, and the next request then gets the newer reply.
    void reply(const QByteArray &method, const QByteArray &path, int status, const QByteArray &body)
    {
        m_server->on(method, path, ScriptedReply::raw(body, status));
    }

    // Signs in against the scripted server, so a user token is held.
    bool signIn(const QString &token)
    {
        // The token is set by running a real login, as there is no direct setter in use here.
        // login() later scripts this same path with its own reply.
        m_server->on("POST", "/api/user/login",
                     ScriptedReply::json(QJsonObject { { "session_token", token } }));
        const auto result = OrvyTest::runTask(m_api->login("ada", "pw"));
        // Forgets the login request, so that a test's first recorded request is the one made by
        // the operation under test.
        m_server->clearRequests();
        return result.succeeded() && OrvyApi::userToken() == token;
    }

private Q_SLOTS:
    void init()
    {
        m_fixture = std::make_unique<DiscoveryFixture>();
        // A failed check leaves init() at once, and Qt Test then doesn't run the test function, so
        // tests can use the three members without looking for null.
        QVERIFY(m_fixture->isValid());
        m_server = std::make_unique<OrvyTest::ScriptedHttpServer>();
        QVERIFY(m_server->listen());
        // The client is given its address when it is made, so the server must already be
        // listening.
        m_api = std::make_unique<OrvyApi>(m_server->baseUrl());
    }

    // Takes things down in the reverse order of init(): the client goes before the server it talks
    // to, and the fixture outlives both.
    void cleanup()
    {
        m_api.reset();
        m_server.reset();
        m_fixture.reset();
    }

    void requests_data()
    {
        QTest::addColumn<QString>("operation");
        QTest::addColumn<QByteArray>("method");
        QTest::addColumn<QByteArray>("path");
        QTest::addColumn<QByteArray>("query"); // null: no query at all
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<int>("limitSeconds");

        // A default QByteArray is null, while one made from "" is empty but not null. requests()
        // tells them apart with isNull(), so a row without a query must pass this value and not
        // "".
        const QByteArray none;
        const QByteArray object("{}");
        const QByteArray list("[]");
        // The operation's name serves twice, as the row's label in the test output and as the key
        // that startOperation() looks up.
        const auto row = [&](const char *operation, const char *method, const char *path,
                             QByteArray query, QByteArray body, QByteArray reply, int limit) {
            QTest::newRow(operation) << QString::fromLatin1(operation) << QByteArray(method)
                                     << QByteArray(path) << query << body << reply << limit;
        };
        // The limits follow a pattern: the GET and DELETE rows have 30 seconds, the POST rows 120,
        // and redownloadLauncher alone has 600.
        row("health", "GET", "/api/health", none, "", object, 30);
        row("settings", "GET", "/api/settings", none, "", object, 30);
        // The call sets memoryAuto and nothing else, and the body must hold just that key.
        // Settings that were left unset are not sent, so a save can't overwrite them.
        row("saveSettings", "POST", "/api/settings", none, q("{'memoryAuto':false}"), object, 120);
        row("checkUpdate", "POST", "/api/update/check", none, q("{'force':true}"), object, 120);
        row("models", "GET", "/api/models", none, "", list, 30);
        row("launchModel", "POST", "/api/models/earth-rotation/launch", none, "", object, 120);
        row("deleteModel", "DELETE", "/api/models/earth-rotation", none, "", object, 30);
        row("openFolder", "POST", "/api/shell/open-folder", none, q("{'path':'/models/earth'}"),
            object, 120);
        row("openUrl", "POST", "/api/shell/open-url", none,
            q("{'url':'https://example.org/a?b=c'}"), object, 120);
        row("sources", "GET", "/api/sources", none, "", list, 30);
        // With no source given the sourceId parameter is left out altogether, while force is
        // spelled out even when it is false.
        row("remoteModels", "GET", "/api/remote/models", "force=false", "", object, 30);
        // The query is compared in its encoded form: the space in "sample source" must arrive as
        // %20, and sourceId must come before force.
        row("remoteModels(source)", "GET", "/api/remote/models",
            "sourceId=sample%20source&force=false", "", object, 30);
        row("startDownload", "POST", "/api/download", none, q("{'sourceId':'s1','modelId':'m1'}"),
            object, 120);
        row("jobs", "GET", "/api/download/jobs", none, "", list, 30);
        row("cancelJob", "POST", "/api/download/j1/cancel", none, "", object, 120);
        row("retryJob", "POST", "/api/download/j1/retry", none, "", object, 120);
        row("removeJob", "POST", "/api/download/j1/remove", none, "", object, 120);
        row("clearFinished", "POST", "/api/download/clear-finished", none, "", object, 120);
        row("about", "GET", "/api/about", none, "", object, 30);
        row("redownloadLauncher", "POST", "/api/launcher/redownload", none, "", object, 600);
        row("captcha", "GET", "/api/user/captcha", none, "", object, 30);
        // Bodies are compared as bytes, so the order of the keys counts. A QJsonObject would write
        // its keys sorted, with captcha first. The call is registerUser("ada", "pw", "42", "c1"):
        // the third argument becomes captcha and the fourth captchaId.
        row("registerUser", "POST", "/api/user/register", none,
            q("{'username':'ada','password':'pw','captchaId':'c1','captcha':'42'}"), object, 120);
        row("login", "POST", "/api/user/login", none, q("{'username':'ada','password':'pw'}"),
            object, 120);
        row("me", "GET", "/api/user/me", none, "", object, 30);
        row("signin", "POST", "/api/user/signin", none, "", object, 120);
        row("changeTheme", "POST", "/api/user/theme", none, q("{'color':'#ff8800'}"), object, 120);
        row("logout", "POST", "/api/user/logout", none, "", object, 120);
    }

    void requests()
    {
        QFETCH(QString, operation);
        QFETCH(QByteArray, method);
        QFETCH(QByteArray, path);
        QFETCH(QByteArray, query);
        QFETCH(QByteArray, body);
        QFETCH(QByteArray, reply);
        QFETCH(int, limitSeconds);
        // The this-> is needed because QFETCH has just declared a local variable called reply,
        // which hides the method.
        this->reply(method, path, 200, reply);
        QList<std::chrono::milliseconds> limits;
        // The filter notes the limit and hands it back unchanged, so the request runs under its
        // usual limit. It refers to the local list, so it must not be called after this function
        // ends; cleanup() destroys the client that holds it.
        m_api->setTimeLimitFilter([&limits](std::chrono::milliseconds limit) {
            limits.append(limit);
            return limit;
        });

        const auto result = OrvyTest::runTask(startOperation(*m_api, operation));
        QVERIFY2(result.succeeded(), qPrintable(result.failureText()));

        QCOMPARE(m_server->requests().size(), 1);
        const auto request = m_server->requests().first();
        QCOMPARE(request.method, method);
        QCOMPARE(request.path, path);
        // Checked apart from the query's text, because a path ending in a bare "?" has an empty
        // query and would otherwise look the same as one with none.
        QCOMPARE(request.hasQuery, !query.isNull());
        QCOMPARE(request.query, query.isNull() ? QByteArray() : query);
        QCOMPARE(request.body, body);
        // Every POST is expected to declare JSON, even one with an empty body such as launchModel.
        // GET and DELETE must not send the header.
        QCOMPARE(request.header("Content-Type"),
                 method == "POST" ? QByteArray("application/json") : QByteArray());
        // Comparing the whole list also proves that the filter was asked exactly once. A row's 30
        // becomes 30000 milliseconds here.
        QCOMPARE(limits, QList<std::chrono::milliseconds> { std::chrono::seconds(limitSeconds) });
    }

    // Operations differ in how strict they are about a 200 reply, and these rows pin the
    // differences. "format" means the reply came but had the wrong shape, "api" that the status
    // itself was an error.
    void replyShapes_data()
    {
        QTest::addColumn<QString>("operation");
        QTest::addColumn<QByteArray>("method");
        QTest::addColumn<QByteArray>("path");
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("outcome"); // "ok", "format" or "api"

        const auto row = [](const char *name, const char *operation, const char *method,
                            const char *path, int status, QByteArray body, const char *outcome) {
            QTest::newRow(name) << QString::fromLatin1(operation) << QByteArray(method)
                                << QByteArray(path) << status << body
                                << QString::fromLatin1(outcome);
        };
        // A missing field is no error, as it takes its default, but a field of the wrong type is:
        // the next row sends "60" as text where a number belongs.
        row("settings {}", "settings", "GET", "/api/settings", 200, "{}", "ok");
        row("settings renderFps as a string", "settings", "GET", "/api/settings", 200,
            q("{'renderFps':'60'}"), "format");
        row("settings empty body", "settings", "GET", "/api/settings", 200, "", "format");
        row("settings list", "settings", "GET", "/api/settings", 200, "[]", "format");
        row("health ok as a string", "health", "GET", "/api/health", 200, q("{'ok':'true'}"),
            "format");
        row("models []", "models", "GET", "/api/models", 200, "[]", "ok");
        // An empty body passes for an operation that returns a list, whereas the same body is a
        // format failure for settings, which needs an object.
        row("models empty body", "models", "GET", "/api/models", 200, "", "ok");
        row("models given an object", "models", "GET", "/api/models", 200, q("{'models':[]}"),
            "format");
        // A body that isn't JSON at all still succeeds here, while valid JSON of the wrong kind,
        // like the object sent for models above, fails.
        row("sources not JSON", "sources", "GET", "/api/sources", 200, "<html>", "ok");
        row("jobs element not an object", "jobs", "GET", "/api/download/jobs", 200, "[1]",
            "format");
        row("captcha list", "captcha", "GET", "/api/user/captcha", 200, "[]", "format");
        row("register empty body", "registerUser", "POST", "/api/user/register", 200, "", "format");
        row("signin text", "signin", "POST", "/api/user/signin", 200, q("'done'"), "format");
        // An empty reply is a valid answer for this operation and means that there is no user;
        // me() checks the value.
        row("me empty body", "me", "GET", "/api/user/me", 200, "", "ok");
        row("me list", "me", "GET", "/api/user/me", 200, "[]", "format");
        // The body of a logout reply has no say in the outcome, so even a list will do.
        row("logout list", "logout", "POST", "/api/user/logout", 200, "[]", "ok");
        row("launch 404 with message", "launchModel", "POST", "/api/models/earth-rotation/launch",
            404, q("{'message':'没有这个模型'}"), "api");
        row("jobs 500", "jobs", "GET", "/api/download/jobs", 500, "", "api");
        // The byte 0xff can't occur in valid UTF-8. It has to make the reply fail instead of
        // turning up as a replacement character in the message.
        row("redownload invalid UTF-8", "redownloadLauncher", "POST", "/api/launcher/redownload",
            200, "{\"message\":\"\xff\"}", "format");
    }

    void replyShapes()
    {
        QFETCH(QString, operation);
        QFETCH(QByteArray, method);
        QFETCH(QByteArray, path);
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(QString, outcome);
        reply(method, path, status, body);

        const auto result = OrvyTest::runTask(startOperation(*m_api, operation));
        // Checked first, so that a task that never ended is not taken for one that failed with the
        // wrong type.
        QVERIFY(result.finished);
        if (outcome == u"ok")
            QVERIFY2(result.succeeded(), qPrintable(result.failureText()));
        else if (outcome == u"format")
            QVERIFY2(result.failure<OrvyFormatError>(), qPrintable(result.failureText()));
        else
            QVERIFY2(result.failure<ApiException>(), qPrintable(result.failureText()));
        // One request in every case: neither an error status nor a badly shaped reply makes the
        // client try again.
        QCOMPARE(m_server->requests().size(), 1);
    }

    void decodedValues()
    {
        // An empty object leaves every setting at the client's own default, so the values below
        // come from the client and not from the server.
        reply("GET", "/api/settings", 200, "{}");
        const SettingsInfo defaults = OrvyTest::runTask(m_api->settings()).get();
        QCOMPARE(defaults.language, QStringLiteral("auto"));
        QCOMPARE(defaults.theme, QStringLiteral("light"));
        QCOMPARE(defaults.renderFps, 120);
        QCOMPARE(defaults.memoryMb, 2048);
        QCOMPARE(defaults.memoryAuto, true);
        QCOMPARE(defaults.autoUpdateOnStartup, true);

        // A fraction is cut off, not rounded: 59.9 becomes 59.
        reply("GET", "/api/settings", 200, q("{'renderFps':59.9}"));
        QCOMPARE(OrvyTest::runTask(m_api->settings()).get().renderFps, 59);

        // Tags that aren't text are turned into text and keep their place, so 1 becomes "1" and
        // true becomes "true". The second model has only an id, which is enough.
        reply("GET", "/api/models", 200, q("[{'id':'a','tags':[1,'a',true]},{'id':'b'}]"));
        const QList<ModelInfo> models = OrvyTest::runTask(m_api->models()).get();
        QCOMPARE(models.size(), 2);
        QCOMPARE(models.at(0).tags, (QStringList { "1", "a", "true" }));
        QCOMPARE(models.at(1).id, QStringLiteral("b"));

        // The state is missing and falls back to "Queued", and the whole number 1 is read as the
        // floating-point progress 1.0.
        reply("POST", "/api/download", 200, q("{'progress':1}"));
        const JobInfo job = OrvyTest::runTask(m_api->startDownload("s", "m")).get();
        QCOMPARE(job.state, QStringLiteral("Queued"));
        QCOMPARE(job.progress, 1.0);

        reply("POST", "/api/user/signin", 200, q("{'message':'今日已签到','reward':0}"));
        const QJsonObject signin = OrvyTest::runTask(m_api->signin()).get();
        QCOMPARE(signin.value("message").toString(), QStringLiteral("今日已签到"));
    }

    // Each row starts with the token "earlier" held. A login that succeeds replaces it, or clears
    // it when the reply brings no usable token; a login that fails leaves it alone.
    void login_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("outcome"); // "ok", "format" or "api"
        QTest::addColumn<QString>("userToken"); // afterwards; null: none

        const QString earlier = QStringLiteral("earlier");
        QTest::newRow("token given") << 200 << QByteArray(q("{'session_token':'u1','user':{}}"))
                                     << "ok" << QStringLiteral("u1");
        QTest::newRow("token absent") << 200 << QByteArray("{}") << "ok" << QString();
        QTest::newRow("token null")
            << 200 << QByteArray(q("{'session_token':null}")) << "ok" << QString();
        QTest::newRow("token empty")
            << 200 << QByteArray(q("{'session_token':''}")) << "ok" << QString();
        // A token of the wrong type must be refused before the held one is touched, so "earlier"
        // is still there afterwards.
        QTest::newRow("token not text")
            << 200 << QByteArray(q("{'session_token':5}")) << "format" << earlier;
        QTest::newRow("rejected") << 401 << QByteArray(q("{'message':'密码错误'}")) << "api"
                                  << earlier;
    }

    void login()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(QString, outcome);
        QFETCH(QString, userToken);
        // Without a token held beforehand, "cleared" and "kept" would look alike at the end.
        QVERIFY(signIn(QStringLiteral("earlier")));
        reply("POST", "/api/user/login", status, body);

        const auto result = OrvyTest::runTask(m_api->login("ada", "pw"));
        if (outcome == u"ok") {
            QVERIFY2(result.succeeded(), qPrintable(result.failureText()));
            QCOMPARE(*result.value, QJsonDocument::fromJson(body).object()); // returned unchanged
        } else if (outcome == u"format") {
            QVERIFY2(result.failure<OrvyFormatError>(), qPrintable(result.failureText()));
        } else {
            QCOMPARE(result.failure<ApiException>()->message(), QStringLiteral("密码错误"));
        }
        // A null string in the table stands for no token. The row with an empty session_token
        // expects this too: the client must hold nothing, not an empty string.
        QCOMPARE(OrvyApi::userToken(),
                 userToken.isNull() ? std::nullopt : std::optional(userToken));

        // Later requests carry whatever token is held.
        reply("GET", "/api/health", 200, "{}");
        // Drops the login requests, so that first() below is the health request.
        m_server->clearRequests();
        OrvyTest::runTask(m_api->health());
        // With no token held, both sides are empty.
        QCOMPARE(m_server->requests().first().header("X-User-Token"), userToken.toUtf8());
    }

    // A refusal with 401 or 403 is an ordinary answer, "no user", and drops the token. Other error
    // statuses fail and keep it, since they don't say that the token is bad. An empty 200 reply
    // gives no user either, but the token stays.
    void me_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("outcome"); // "user", "none" or "api"
        QTest::addColumn<bool>("tokenKept");

        QTest::newRow("signed in")
            << 200 << QByteArray(q("{'username':'ada','theme_color':'#ff8800'}")) << "user" << true;
        QTest::newRow("empty body") << 200 << QByteArray() << "none" << true;
        QTest::newRow("401") << 401 << QByteArray(q("{'message':'未登录'}")) << "none" << false;
        QTest::newRow("403") << 403 << QByteArray() << "none" << false;
        QTest::newRow("500") << 500 << QByteArray(q("{'message':'数据库错误'}")) << "api" << true;
        QTest::newRow("404") << 404 << QByteArray() << "api" << true;
    }

    void me()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(QString, outcome);
        QFETCH(bool, tokenKept);
        QVERIFY(signIn(QStringLiteral("u1")));
        reply("GET", "/api/user/me", status, body);

        const auto result = OrvyTest::runTask(m_api->me());
        if (outcome == u"api") {
            const auto failure = result.failure<ApiException>();
            QVERIFY2(failure, qPrintable(result.failureText()));
            // The status is optional in ApiException, hence the wrapped value to compare with.
            QCOMPARE(failure->statusCode(), std::optional<int>(status));
        } else {
            QVERIFY2(result.succeeded(), qPrintable(result.failureText()));
            // There are two layers here: result.value says whether the task gave a result, and the
            // optional inside it whether there is a user. A 401 has the first without the second.
            QCOMPARE(result.value->has_value(), outcome == u"user");
            if (outcome == u"user")
                QCOMPARE(**result.value, QJsonDocument::fromJson(body).object());
        }
        // The token went out with the request even in the rows where the reply then made the
        // client drop it.
        QCOMPARE(m_server->requests().first().header("X-User-Token"), QByteArray("u1"));
        QCOMPARE(OrvyApi::userToken(),
                 tokenKept ? std::optional(QStringLiteral("u1")) : std::nullopt);
    }

    void logout_data()
    {
        QTest::addColumn<QString>("backend");
        QTest::newRow("answers") << "answers";
        QTest::newRow("answers 500") << "500";
        QTest::newRow("resets the connection") << "reset";
        QTest::newRow("is down") << "down";
    }

    // Logging out must succeed and forget the token whatever the backend does, even when it can't
    // be reached, so the user is never stuck signed in.
    void logout()
    {
        QFETCH(QString, backend);
        QVERIFY(signIn(QStringLiteral("u1")));
        if (backend == u"answers")
            reply("POST", "/api/user/logout", 200, "{}");
        else if (backend == u"500")
            reply("POST", "/api/user/logout", 500, "");
        else if (backend == u"reset") {
            ScriptedReply reset;
            reset.ending = ScriptedReply::Ending::ResetConnection;
            m_server->on("POST", "/api/user/logout", reset);
        }
        // Built for every row but used only by "is down". It never signed in itself, yet its
        // logout must clear the token that m_api obtained, because the token belongs to the
        // process and not to one client.
        OrvyApi down(QStringLiteral("http://127.0.0.1:%1").arg(OrvyTest::closedPort()));
        OrvyApi &api = backend == u"down" ? down : *m_api;

        const auto result = OrvyTest::runTask(api.logout());
        QVERIFY2(result.succeeded(), qPrintable(result.failureText()));
        QCOMPARE(OrvyApi::userToken(), std::nullopt);
        // In the "down" row the request went to the closed port, so the scripted server has
        // nothing to show.
        if (backend != u"down") {
            // Qt sends a request once more by itself when a kept-alive
            // connection drops before any answer, so a reset may see two.
            QVERIFY(!m_server->requests().isEmpty());
            // The token must be cleared only after it was put on the request, or the backend
            // couldn't tell which session to end. A repeated request has to carry it as well.
            for (const auto &request : m_server->requests())
                QCOMPARE(request.header("X-User-Token"), QByteArray("u1"));
        }
    }
};

// Runs the tests under a QCoreApplication, which gives the network code its event loop without
// needing a display. The moc file is included after it because the Q_OBJECT class is defined in
// this source file and not in a header.
QTEST_GUILESS_MAIN(TestApiOperations)
#include "test_api_operations.moc"
