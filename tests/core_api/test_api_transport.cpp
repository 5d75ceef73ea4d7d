// One request: URL, headers, body, time limit, decoding and the failures.
#include "discovery_fixture.h"

#include "core/api/api_client.h"
#include "core/api/api_client_test_access.h"
#include "support/closed_port.h"
#include "support/scripted_http_server.h"
#include "support/task_runner.h"

#include <QJsonArray>
#include <QtTest>

using namespace orvy;

using namespace std::chrono_literals;
using OrvyTest::ScriptedReply;

namespace {

// Names are lowered because HTTP header names ignore case. The order of arrival is kept, which
// authHeaders() needs to compare positions.
QList<QByteArray> headerNames(const OrvyTest::ScriptedRequest &request)
{
    QList<QByteArray> names;
    for (const auto &header : request.headers)
        names.append(header.first.toLower());
    return names;
}

} // namespace

// Drives the client against a scripted HTTP server on the local machine. A test first scripts a
// reply for a method and path, then sends through the client, then checks both the result of the
// task and the request the server recorded. The client is made inside each test, after the
// environment or endpoint it should find has been set up.
class TestApiTransport : public QObject
{
    Q_OBJECT

private:
    // Supplies the environment variables and the home directory that the client's discovery reads.
    // Held by pointer so that init() can make a new one for each run.
    std::unique_ptr<DiscoveryFixture> m_fixture;
    // New for each run as well, so its recorded requests start at zero and the tests can compare
    // exact counts.
    std::unique_ptr<OrvyTest::ScriptedHttpServer> m_server;

    // Runs the request to its end before returning. Tests that need a request still under way
    // while they do something else call OrvyApiTestAccess::send() themselves and hand the task to
    // runTask() later.
    OrvyTest::TaskResult<OrvyJson::Reply> send(OrvyApi &api, const QString &method,
                                               const QString &path, OrvySendOptions options = {})
    {
        return OrvyTest::runTask(OrvyApiTestAccess::send(api, method, path, std::move(options)));
    }

private Q_SLOTS:
    // Qt calls this before each test function and, where there is a table, before each row. If one
    // of the checks fails, the test function is not run.
    void init()
    {
        m_fixture = std::make_unique<DiscoveryFixture>();
        QVERIFY(m_fixture->isValid());
        m_server = std::make_unique<OrvyTest::ScriptedHttpServer>();
        QVERIFY(m_server->listen());
    }

    // Called after each run, also after a failed one. The server goes first, in the reverse of the
    // order in init().
    void cleanup()
    {
        m_server.reset();
        m_fixture.reset();
    }

    // A null QByteArray means the token is not there at all, which the test asks for with
    // isNull(). The four rows cover each combination of the two tokens.
    void authHeaders_data()
    {
        QTest::addColumn<QByteArray>("sessionToken"); // null: none
        QTest::addColumn<QByteArray>("userToken"); // null: nobody signed in

        QTest::newRow("neither") << QByteArray() << QByteArray();
        QTest::newRow("session only") << QByteArray("s3ss10n") << QByteArray();
        QTest::newRow("user only") << QByteArray() << QByteArray("us3r");
        QTest::newRow("both, session first") << QByteArray("s3ss10n") << QByteArray("us3r");
    }

    void authHeaders()
    {
        QFETCH(QByteArray, sessionToken);
        QFETCH(QByteArray, userToken);
        // The two tokens arrive by different routes: the session token from the environment, the
        // user token from the reply to a login.
        if (!sessionToken.isNull())
            m_fixture->setEnv("ORVY_UI_TOKEN", sessionToken);
        OrvyApi api(m_server->baseUrl());
        if (!userToken.isNull()) {
            m_server->on("POST", "/api/user/login",
                         ScriptedReply::json(
                             QJsonObject { { "session_token", QString::fromLatin1(userToken) } }));
            // Checked on its own, so that a failed login is reported as such and not as a missing
            // header further down.
            QVERIFY(OrvyTest::runTask(api.login("ada", "pw")).succeeded());
        }

        OrvyHeaders expected;
        if (!sessionToken.isNull())
            expected.append({ "X-ORVY-UI-Token", sessionToken });
        if (!userToken.isNull())
            expected.append({ "X-User-Token", userToken });
        // authHeaders() takes no client, so the tokens it returns are not kept in the `api` object
        // made above. The comparison covers the order as well as the content of the list.
        QCOMPARE(OrvyApiTestAccess::authHeaders(), expected);

        // Drops the login request, which leaves the health request as the only one on record.
        m_server->clearRequests();
        m_server->on("GET", "/api/health", ScriptedReply::json(QJsonObject { { "ok", true } }));
        QVERIFY(send(api, "GET", "/api/health").succeeded());
        const auto request = m_server->requests().constLast();
        // Presence is tested apart from the value, because an absent header and one sent with an
        // empty value would look the same in the comparison of the values.
        QCOMPARE(request.hasHeader("X-ORVY-UI-Token"), !sessionToken.isNull());
        QCOMPARE(request.hasHeader("X-User-Token"), !userToken.isNull());
        QCOMPARE(request.header("X-ORVY-UI-Token"),
                 sessionToken.isNull() ? QByteArray() : sessionToken);
        QCOMPARE(request.header("X-User-Token"), userToken.isNull() ? QByteArray() : userToken);
        // Only with both tokens is there an order to check. indexOf() gives -1 for a missing name,
        // which would count as being first, but the checks above have already shown that both
        // headers are there.
        if (!sessionToken.isNull() && !userToken.isNull()) {
            const auto names = headerNames(request);
            QVERIFY(names.indexOf("x-orvy-ui-token") < names.indexOf("x-user-token"));
        }
    }

    // Separates the body a caller gives from the body that goes out. GET drops the one it was
    // given, and POST declares application/json even when it has nothing to send.
    void methods_data()
    {
        QTest::addColumn<QString>("method");
        QTest::addColumn<QByteArray>("body"); // null: the caller gives none
        QTest::addColumn<QByteArray>("sentBody");
        QTest::addColumn<QByteArray>("contentType"); // empty: no such header

        QTest::newRow("GET") << "GET" << QByteArray() << QByteArray() << QByteArray();
        QTest::newRow("GET ignores a body")
            << "GET" << QByteArray("{}") << QByteArray() << QByteArray();
        QTest::newRow("POST without a body")
            << "POST" << QByteArray() << QByteArray() << QByteArray("application/json");
        QTest::newRow("POST with a body")
            << "POST" << QByteArray("{\"force\":true}") << QByteArray("{\"force\":true}")
            << QByteArray("application/json");
        QTest::newRow("PUT with a body")
            << "PUT" << QByteArray("{\"pin\":\"2468\"}") << QByteArray("{\"pin\":\"2468\"}")
            << QByteArray("application/json");
        QTest::newRow("DELETE") << "DELETE" << QByteArray() << QByteArray() << QByteArray();
    }

    void methods()
    {
        QFETCH(QString, method);
        QFETCH(QByteArray, body);
        QFETCH(QByteArray, sentBody);
        QFETCH(QByteArray, contentType);
        m_server->on(method.toLatin1(), "/api/thing",
                     ScriptedReply::json(QJsonObject { { "ok", true } }));
        OrvyApi api(m_server->baseUrl());

        OrvySendOptions options;
        // Left unset for a null body. The `{}` of the GET row does set it, to an empty object, so
        // that row really does offer the client a body to ignore.
        if (!body.isNull())
            options.body = QJsonDocument::fromJson(body).object();
        const auto result = send(api, method, "/api/thing", options);
        QVERIFY2(result.succeeded(), qPrintable(result.failureText()));
        // Two layers are unwrapped: the value of the finished task, and inside it the reply, which
        // may itself be empty.
        QCOMPARE((*result.value)->toObject().value("ok"), QJsonValue(true));

        QCOMPARE(m_server->requests().size(), 1);
        const auto request = m_server->requests().first();
        QCOMPARE(request.method, method.toLatin1());
        QCOMPARE(request.path, QByteArray("/api/thing"));
        QCOMPARE(request.body, sentBody);
        QCOMPARE(request.header("Content-Type"), contentType);
        // A POST without a body has to announce a length of 0 and not leave the header out. For
        // GET and DELETE the header is not checked.
        if (method == u"POST" || method == u"PUT")
            QCOMPARE(request.header("Content-Length"), QByteArray::number(sentBody.size()));
    }

    // The method is refused before anything is sent, which the empty list of requests proves. The
    // failure is an ApiException like one from the backend, but it has no status code since no
    // answer exists.
    void unsupportedMethod()
    {
        OrvyApi api(m_server->baseUrl());
        const auto result = send(api, "PATCH", "/api/thing");
        const auto failure = result.failure<ApiException>();
        QVERIFY2(failure, qPrintable(result.failureText()));
        QCOMPARE(failure->message(), QStringLiteral("不支持的方法 PATCH"));
        QCOMPARE(failure->statusCode(), std::nullopt);
        QVERIFY(m_server->requests().isEmpty());
    }

    // Sorts each answer into one of four outcomes. `none` is a success without a value and so
    // differs from both kinds of failure: `api` for an error status and `format` for a body that
    // breaks the expected form.
    void replies_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("outcome"); // "value", "none", "api" or "format"
        QTest::addColumn<QByteArray>(
            "expected"); // the value as compact JSON, or the failure's message

        QTest::newRow("200 empty body") << 200 << QByteArray() << "none" << QByteArray();
        // With a success status, a body that is not JSON counts as no value; it is not an error.
        QTest::newRow("200 not JSON") << 200 << QByteArray("<html>") << "none" << QByteArray();
        QTest::newRow("200 JSON null") << 200 << QByteArray("null") << "none" << QByteArray();
        // Not one JSON value but two. A decoder that wraps the body in brackets to read scalars
        // would see a valid list of two here, so it has to check the count.
        QTest::newRow("200 two values") << 200 << QByteArray("1,2") << "none" << QByteArray();
        QTest::newRow("200 object")
            << 200 << QByteArray(" {\"a\": 1} ") << "value" << QByteArray("{\"a\":1}");
        QTest::newRow("200 list") << 200 << QByteArray("[1,\"x\"]") << "value"
                                  << QByteArray("[1,\"x\"]");
        QTest::newRow("200 text") << 200 << QByteArray("\"hi\"") << "value" << QByteArray("\"hi\"");
        QTest::newRow("200 number") << 200 << QByteArray("42.5") << "value" << QByteArray("42.5");
        QTest::newRow("200 flag") << 200 << QByteArray("true") << "value" << QByteArray("true");
        QTest::newRow("204 no content") << 204 << QByteArray() << "none" << QByteArray();
        // The client hands out the body of the redirect as the value. An automatic redirect would
        // replace it with whatever the other address returns.
        QTest::newRow("302 is an answer, not followed")
            << 302 << QByteArray("{\"moved\":true}") << "value" << QByteArray("{\"moved\":true}");
        QTest::newRow("200 UTF-8 text")
            << 200 << QByteArray("{\"m\":\"天文\"}") << "value" << QByteArray("{\"m\":\"天文\"}");
        // The bytes ff and fe occur nowhere in UTF-8. Unlike the HTML above, which is readable
        // text but no JSON, undecodable bytes are a failure even with status 200.
        QTest::newRow("200 invalid UTF-8")
            << 200 << QByteArray("{\"m\":\"\xff\xfe\"}") << "format" << QByteArray();
        // c3 opens a two-byte character, but 28 cannot continue one. The outcome is `format` and
        // not `api`, so the encoding of the body takes precedence over the error status.
        QTest::newRow("500 invalid UTF-8")
            << 500 << QByteArray("\xc3\x28") << "format" << QByteArray();
        QTest::newRow("404 with a message") << 404 << QByteArray("{\"message\":\"没有这个模型\"}")
                                            << "api" << QByteArray("没有这个模型");
        // Without a usable message the status makes the text. The same fallback serves a null
        // message, an object that has none, a list and plain text in the rows below.
        QTest::newRow("404 empty body") << 404 << QByteArray() << "api" << QByteArray("HTTP 404");
        QTest::newRow("400 message null")
            << 400 << QByteArray("{\"message\":null}") << "api" << QByteArray("HTTP 400");
        QTest::newRow("500 object without message")
            << 500 << QByteArray("{\"error\":\"x\"}") << "api" << QByteArray("HTTP 500");
        // The word stands in a list here. Only a member of an object with that name counts.
        QTest::newRow("503 list") << 503 << QByteArray("[\"message\"]") << "api"
                                  << QByteArray("HTTP 503");
        QTest::newRow("502 plain text")
            << 502 << QByteArray("Bad gateway") << "api" << QByteArray("HTTP 502");
        QTest::newRow("401 with a message")
            << 401 << QByteArray("{\"message\":\"请先登录\"}") << "api" << QByteArray("请先登录");
        QTest::newRow("403") << 403 << QByteArray() << "api" << QByteArray("HTTP 403");
        // A message that is present but no text does not fall back to `HTTP 422`; it fails the
        // decoding.
        QTest::newRow("422 message of another type")
            << 422 << QByteArray("{\"message\":5}") << "format" << QByteArray();
    }

    void replies()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(QString, outcome);
        QFETCH(QByteArray, expected);
        ScriptedReply reply = ScriptedReply::raw(body, status);
        // Gives the client an address it could follow. Nothing is scripted for it, and a request
        // sent there would also break the count at the end.
        if (status == 302)
            reply.headers.append({ QByteArray("Location"), QByteArray("/elsewhere") });
        m_server->on("GET", "/api/x", reply);
        OrvyApi api(m_server->baseUrl());

        const auto result = send(api, "GET", "/api/x");
        QVERIFY(result.finished);
        // The task has to succeed and its reply has to be empty, so the two layers are checked one
        // after the other.
        if (outcome == u"none") {
            QVERIFY2(result.succeeded(), qPrintable(result.failureText()));
            QCOMPARE(result.value->has_value(), false);
        } else if (outcome == u"value") {
            QVERIFY2(result.succeeded(), qPrintable(result.failureText()));
            QVERIFY(result.value->has_value());
            // The value is written out again before comparing, which is why the expected text is
            // compact even where the body has spaces: ` {"a": 1} ` becomes `{"a":1}`.
            QCOMPARE(OrvyJson::encodeValue(**result.value), expected);
        } else if (outcome == u"api") {
            const auto failure = result.failure<ApiException>();
            QVERIFY2(failure, qPrintable(result.failureText()));
            QCOMPARE(failure->message(), QString::fromUtf8(expected));
            QCOMPARE(failure->statusCode(), std::optional<int>(status));
        } else {
            // The second check rules out an exception that is both types at once, since callers
            // tell the two kinds of failure apart by type.
            QVERIFY2(result.failure<OrvyFormatError>(), qPrintable(result.failureText()));
            QVERIFY(!result.failure<ApiException>());
        }
        QCOMPARE(m_server->requests().size(), 1); // never retried
    }

    // Covers the ways to get no complete answer at all. They must all come out alike, as an
    // ApiException that names the address and has no status code.
    void transportFailures_data()
    {
        QTest::addColumn<QString>("baseUrl"); // empty: the scripted server
        QTest::addColumn<int>("ending"); // ScriptedReply::Ending, or -1 for a delayed reply
        QTest::addColumn<int>("timeoutMs"); // 0: the default

        // The table stores the endings as int, so that -1 can mark the row with a delayed reply,
        // which is no ending of its own.
        const int reset = int(ScriptedReply::Ending::ResetConnection);
        const int stall = int(ScriptedReply::Ending::StallMidBody);
        const int complete = int(ScriptedReply::Ending::Complete);
        QTest::newRow("connection reset") << QString() << reset << 0;
        QTest::newRow("stalls mid-body past the limit") << QString() << stall << 300;
        QTest::newRow("answers after the limit") << QString() << -1 << 300;
        // closedPort() picks the port while the table is being built, so the address differs from
        // run to run.
        QTest::newRow("nothing listening")
            << QStringLiteral("http://127.0.0.1:%1").arg(OrvyTest::closedPort()) << complete << 0;
        QTest::newRow("scheme the client cannot use")
            << QStringLiteral("ftp://127.0.0.1:1") << complete << 0;
        QTest::newRow("relative address") << QStringLiteral("not a url at all") << complete << 0;
        // A port has 16 bits, so 65535 is the highest. This address counts as one that cannot be
        // reached, whereas those in the table after this test are format failures.
        QTest::newRow("port beyond range")
            << QStringLiteral("http://127.0.0.1:70000") << complete << 0;
    }

    void transportFailures()
    {
        QFETCH(QString, baseUrl);
        QFETCH(int, ending);
        QFETCH(int, timeoutMs);
        // The padding makes the body more than 200 bytes long, so that a stall after 10 bytes
        // falls well inside it.
        ScriptedReply reply
            = ScriptedReply::json(QJsonObject { { "padding", QString(200, QLatin1Char('x')) } });
        if (ending < 0)
            reply.delay = 60s; // far beyond the limit; the client gives up first
        else
            reply.ending = ScriptedReply::Ending(ending);
        reply.bytesBeforeStall = 10;
        m_server->on("GET", "/api/x", reply);
        // Filled in here and not in the table, because the server of a row does not exist until
        // init() has run. The variable itself is overwritten since the message is checked against
        // it below.
        if (baseUrl.isEmpty())
            baseUrl = m_server->baseUrl();
        OrvyApi api(baseUrl);

        OrvySendOptions options;
        // The short limit of 300 ms keeps the two rows that wait quick. Rows with 0 leave the
        // option unset and use the default of the client.
        if (timeoutMs > 0)
            options.timeout = std::chrono::milliseconds(timeoutMs);
        const auto result = send(api, "GET", "/api/x", options);
        const auto failure = result.failure<ApiException>();
        QVERIFY2(failure, qPrintable(result.failureText()));
        // The address in the message is the base URL exactly as the client was given it, even when
        // it is no usable URL, so the user can see what was configured.
        QVERIFY2(failure->message().startsWith(QStringLiteral("无法连接后端（") + baseUrl
                                               + QStringLiteral("）：")),
                 qPrintable(failure->message()));
        QVERIFY(failure->message().size() > baseUrl.size() + 8); // the reason follows
        QCOMPARE(failure->statusCode(), std::nullopt);
    }

    // These addresses cannot be read as a URL, so no request can be formed from them. That is a
    // different failure from an address that can be read but not reached.
    void unparseableBaseUrlIsAFormatFailure_data()
    {
        QTest::addColumn<QString>("baseUrl");
        QTest::newRow("unclosed IPv6 bracket") << QStringLiteral("http://[::1");
        QTest::newRow("space in the host") << QStringLiteral("http://exa mple.com");
    }

    void unparseableBaseUrlIsAFormatFailure()
    {
        QFETCH(QString, baseUrl);
        OrvyApi api(baseUrl);
        const auto result = send(api, "GET", "/api/health");
        QVERIFY2(result.failure<OrvyFormatError>(), qPrintable(result.failureText()));
        // Building the address alone throws the same type, without a task or a request.
        QVERIFY_THROWS_EXCEPTION(OrvyFormatError, OrvyApiTestAccess::uri(api, "/api/health"));
    }

    void baseUrlWithTrailingSlashGivesDoubleSlash()
    {
        m_fixture->setEnv("ORVY_UI_BASE_URL", (m_server->baseUrl() + QLatin1Char('/')).toUtf8());
        OrvyApi api(OrvyApi::defaultBaseUrl());
        QCOMPARE(api.baseUrl(), m_server->baseUrl() + QLatin1Char('/'));
        QCOMPARE(OrvyApiTestAccess::uri(api, "/api/health").toString(QUrl::FullyEncoded),
                 m_server->baseUrl() + "//api/health");
        // Qt's HTTP layer folds the doubled separator in the request line, so
        // the request still arrives where it was meant to go.
        m_server->on("GET", "/api/health", ScriptedReply::json(QJsonObject { { "ok", true } }));
        QVERIFY(send(api, "GET", "/api/health").succeeded());
        QCOMPARE(m_server->requests().size(), 1);
        QCOMPARE(m_server->requests().first().path, QByteArray("/api/health"));
    }

    // withQuery tells `no query given` from a query that is given, because the two treat a query
    // already in the path differently: the first keeps it, the second replaces it.
    void uri_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<bool>("withQuery");
        QTest::addColumn<OrvyQuery>("query");
        QTest::addColumn<QString>("expected"); // after the base URL

        QTest::newRow("plain path") << "/api/models" << false << OrvyQuery {} << "/api/models";
        QTest::newRow("query of the path kept without one given")
            << "/api/x?keep=1" << false << OrvyQuery {} << "/api/x?keep=1";
        // z stays before a, so the parameters go out in the order of the list and are not sorted,
        // and `keep=1` is gone.
        QTest::newRow("given query replaces it, in order")
            << "/api/x?keep=1" << true << OrvyQuery { { "z", "1" }, { "a", "2" } }
            << "/api/x?z=1&a=2";
        // Each character that could end or split the value is escaped: `&` would start another
        // parameter, and many servers read `+` as a space. The é becomes its two UTF-8 bytes, c3
        // and a9.
        QTest::newRow("reserved characters escaped")
            << "/api/x" << true << OrvyQuery { { "sourceId", "a b+c&d=e/é" } }
            << "/api/x?sourceId=a%20b%2Bc%26d%3De%2F%C3%A9";
        // A space in an identifier is escaped when the address is encoded, so callers join the raw
        // identifier into the path.
        QTest::newRow("identifier joined unchanged")
            << "/api/models/earth rotation/launch" << false << OrvyQuery {}
            << "/api/models/earth%20rotation/launch";
    }

    void uri()
    {
        QFETCH(QString, path);
        QFETCH(bool, withQuery);
        QFETCH(OrvyQuery, query);
        QFETCH(QString, expected);
        OrvyApi api(m_server->baseUrl());
        const QUrl url = withQuery ? OrvyApiTestAccess::uri(api, path, query)
                                   : OrvyApiTestAccess::uri(api, path);
        QCOMPARE(url.toString(QUrl::FullyEncoded), m_server->baseUrl() + expected);

        // The server sees exactly that.
        send(api, "GET", path, { .query = withQuery ? std::optional(query) : std::nullopt });
        // The result of the request is ignored, as nothing is scripted for these paths. The server
        // records a request whatever it answers, and that record is what counts here.
        QCOMPARE(m_server->requests().size(), 1);
        const auto request = m_server->requests().first();
        // The question mark is added only if the request had one, so a stray `?` without
        // parameters would show up as a difference.
        const QString sent = QString::fromLatin1(request.path)
            + (request.hasQuery ? QStringLiteral("?") + QString::fromLatin1(request.query)
                                : QString());
        QCOMPARE(sent, expected);
    }

    // A POST may take two minutes by default, four times as long as a GET or DELETE. A limit given
    // by the caller replaces the default, also when it is longer, as with the ten minutes of the
    // last row.
    void defaultTimeLimits_data()
    {
        QTest::addColumn<QString>("method");
        QTest::addColumn<int>("explicitMs"); // 0: none given
        QTest::addColumn<int>("expectedMs");

        QTest::newRow("GET") << "GET" << 0 << 30'000;
        QTest::newRow("POST") << "POST" << 0 << 120'000;
        QTest::newRow("DELETE") << "DELETE" << 0 << 30'000;
        QTest::newRow("given limit wins") << "POST" << 600'000 << 600'000;
    }

    void defaultTimeLimits()
    {
        QFETCH(QString, method);
        QFETCH(int, explicitMs);
        QFETCH(int, expectedMs);
        // The default is asked for directly only when the row gives no limit, since expectedMs is
        // otherwise the limit of the caller.
        if (!explicitMs)
            QCOMPARE(OrvyApi::defaultTimeLimit(method), std::chrono::milliseconds(expectedMs));
        m_server->on(method.toLatin1(), "/api/x", ScriptedReply::json(QJsonObject {}));
        OrvyApi api(m_server->baseUrl());
        QList<std::chrono::milliseconds> seen;
        // The filter sees the limit just as it is applied and returns it unchanged. This lets the
        // test check limits of minutes without waiting for them to run out.
        api.setTimeLimitFilter([&seen](std::chrono::milliseconds limit) {
            seen.append(limit);
            return limit;
        });
        OrvySendOptions options;
        if (explicitMs)
            options.timeout = std::chrono::milliseconds(explicitMs);
        QVERIFY(send(api, method, "/api/x", options).succeeded());
        // The list has to hold exactly one entry, so the filter runs once for each request.
        QCOMPARE(seen, QList<std::chrono::milliseconds> { std::chrono::milliseconds(expectedMs) });
    }

    // Each request ends before the next begins, so the connection is idle and can be used again.
    // Three requests over one connection is the result; a client that set up a new network manager
    // for each would show three.
    void connectionsAreReused()
    {
        m_server->on("GET", "/api/x", ScriptedReply::json(QJsonObject {}));
        OrvyApi api(m_server->baseUrl());
        for (int i = 0; i < 3; ++i)
            QVERIFY(send(api, "GET", "/api/x").succeeded());
        QCOMPARE(m_server->requests().size(), 3);
        QCOMPARE(m_server->connectionCount(), 1);
    }

    // Two requests are under way at once on one client. Each reply says which path it belongs to,
    // so a mix-up between the two would be noticed.
    void overlappingRequests()
    {
        ScriptedReply slow = ScriptedReply::json(QJsonObject { { "which", "slow" } });
        slow.delay = 200ms;
        m_server->on("GET", "/api/slow", slow);
        m_server->on("GET", "/api/fast", ScriptedReply::json(QJsonObject { { "which", "fast" } }));
        OrvyApi api(m_server->baseUrl());

        // Both tasks are made before either is waited for, and the later one is waited for first.
        // Using the send() of this class would finish the slow request before the fast one began.
        auto slowTask = OrvyApiTestAccess::send(api, "GET", "/api/slow");
        auto fastTask = OrvyApiTestAccess::send(api, "GET", "/api/fast");
        const auto fast = OrvyTest::runTask(std::move(fastTask));
        const auto slowResult = OrvyTest::runTask(std::move(slowTask));
        QVERIFY2(fast.succeeded(), qPrintable(fast.failureText()));
        QVERIFY2(slowResult.succeeded(), qPrintable(slowResult.failureText()));
        QCOMPARE((*fast.value)->toObject().value("which").toString(), QStringLiteral("fast"));
        QCOMPARE((*slowResult.value)->toObject().value("which").toString(), QStringLiteral("slow"));
        QCOMPARE(m_server->requests().size(), 2);
        // Separate connections show that the fast request did not have to queue behind the slow
        // one.
        QVERIFY(m_server->requests().at(0).connection != m_server->requests().at(1).connection);
    }

    // A change of address must not affect a request already on its way. The order of steps is
    // essential: send, then rewrite the endpoint, then rediscover, and only then collect the
    // result.
    void requestKeepsTheAddressItWasBuiltWith()
    {
        OrvyTest::ScriptedHttpServer other;
        QVERIFY(other.listen());
        // The delay leaves time to switch addresses before the answer comes. Status 500 serves as
        // a mark: it is scripted on the first server only, so it shows who answered.
        ScriptedReply slow = ScriptedReply::raw(QByteArray(), 500);
        slow.delay = 100ms;
        m_server->on("GET", "/api/x", slow);
        // The endpoint written to the home directory is what defaultBaseUrl() finds, and rewriting
        // it below is how the test moves the backend.
        QVERIFY(DiscoveryFixture::writeEndpoint(m_fixture->home(),
                                                QJsonObject { { "url", m_server->baseUrl() } }));
        OrvyApi api(OrvyApi::defaultBaseUrl());

        auto pending = OrvyApiTestAccess::send(api, "GET", "/api/x");
        QVERIFY(DiscoveryFixture::writeEndpoint(m_fixture->home(),
                                                QJsonObject { { "url", other.baseUrl() } }));
        // Returns true because the address found has changed, and the client uses the new one from
        // here on.
        QVERIFY(api.rediscover());
        QCOMPARE(api.baseUrl(), other.baseUrl());

        const auto result = OrvyTest::runTask(std::move(pending));
        QCOMPARE(result.failure<ApiException>()->statusCode(), std::optional<int>(500));
        // One request at the old address and none at the new one: the pending request was neither
        // moved nor sent again after the failure.
        QCOMPARE(m_server->requests().size(), 1);
        QVERIFY(other.requests().isEmpty());
    }
};

QTEST_GUILESS_MAIN(TestApiTransport)
#include "test_api_transport.moc"
