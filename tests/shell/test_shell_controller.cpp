/*
 * Runs ShellController against a scripted HTTP server and checks what it keeps, signals and sends.
 * A typical test scripts replies by method and path, builds a Rig on the server's address, drives
 * one of the controller's tasks to its end with OrvyTest::runTask, then compares the controller's
 * state, the count of changed signals, the recorded retry pauses and the server's request log. The
 * server has to listen before its address is handed on. Language, palette and environment belong
 * to the whole process, so init() resets state before every test. Timed races are staged with
 * delayed replies, and retries fire only when a test says so.
 */
#include "support/fake_one_shot_timer.h"

#include "core/i18n.h"
#include "core/palette.h"
#include "core/shell_controller.h"
#include "support/closed_port.h"
#include "support/process_state.h"
#include "support/scoped_env.h"
#include "support/scripted_http_server.h"
#include "support/task_runner.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

using namespace orvy;

using namespace std::chrono_literals;
using OrvyTest::ScopedEnv;
using OrvyTest::ScriptedHttpServer;
using OrvyTest::ScriptedReply;

namespace {

// The defaults, zh-CN and dark, are also what startup() expects when no settings arrive. A test
// that must prove a record was applied therefore passes other values, such as "en" and "light", or
// changes renderFps from 60 to 30.
QJsonObject settingsJson(const QString &language = QStringLiteral("zh-CN"),
                         const QString &theme = QStringLiteral("dark"))
{
    return QJsonObject { { "language", language },    { "theme", theme },  { "version", "2.4.1" },
                         { "platform", "linux-x64" }, { "renderFps", 60 }, { "memoryMb", 4096 } };
}

QJsonObject healthJson()
{
    return QJsonObject { { "ok", true }, { "uiAvailable", true }, { "version", "2.4.1" } };
}

// The message in the body is what the controller later reports: failing(503, "settings broke") on
// the settings path ends as backendError() "settings broke".
ScriptedReply failing(int status, const QString &message)
{
    return ScriptedReply::json(QJsonObject { { "message", message } }, status);
}

// Settings reads answered in turn: the first late, with the record as it
// was; every later one at once, with `fresh`. `reads` counts them as they
// reach the server.
ScriptedHttpServer::Handler lateFirstRead(int &reads, const QJsonObject &fresh)
{
    // `reads` is held by reference so that the test can watch it rise, and must stay alive while
    // requests can still come in. `fresh` is held by copy, so later changes to the caller's object
    // do not reach the replies.
    return [&reads, fresh](const OrvyTest::ScriptedRequest &) {
        // The count goes up before the reply is chosen: the first request sees 1 and gets the
        // default record with renderFps 60, the second sees 2 and gets `fresh`. The delay below
        // tests the same, already raised count.
        ScriptedReply reply = ScriptedReply::json(++reads == 1 ? settingsJson() : fresh);
        if (reads == 1)
            reply.delay = 300ms;
        return reply;
    };
}

// A second call replaces the first: Truncate drops the old content and mkpath accepts a directory
// that is already there. QVERIFY returns from this helper only, so after a failed open the test is
// marked as failed but the caller runs on.
void writeEndpointFile(const QString &root, const QString &url, const QString &token)
{
    QDir(root).mkpath(QStringLiteral(".ORVY"));
    QFile file(root + QStringLiteral("/.ORVY/ui-backend.json"));
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    // The file is flushed and closed when `file` goes out of scope, so the content is on disk
    // before the caller starts the next attempt.
    file.write(QJsonDocument(QJsonObject { { "url", url }, { "token", token } }).toJson());
}

// Everything a controller test needs: a server, the environment pointing the
// client at it, and a controller whose retries the test fires itself.
struct Rig
{
    // Members are built in the order they are declared below, not in the order of this list: the
    // environment first, then the timer record, the controller and last the spy.
    explicit Rig(const QString &baseUrl, int initialPage = 0)
        : baseUrlEnv("ORVY_UI_BASE_URL", baseUrl.toUtf8())
        , controller(initialPage, std::make_unique<FakeOneShotTimer>(&timer))
        , notifications(&controller, &ShellController::changed)
    {
    }

    // Given no value, so that a port set on the machine running the tests cannot compete with the
    // base URL.
    ScopedEnv portEnv { "ORVY_UI_PORT", std::nullopt };
    ScopedEnv tokenEnv { "ORVY_UI_TOKEN", QByteArray("test-token") };
    ScopedEnv baseUrlEnv;
    // The controller's fake timer keeps a pointer to this record. Declared before the controller,
    // it is destroyed after it, and the pointer stays valid for the controller's whole life.
    FakeOneShotTimer::Record timer;
    ShellController controller;
    // Declared after the controller it listens to. Its count starts at zero once the controller is
    // built, so it holds only what the test itself sets off.
    QSignalSpy notifications;
};

} // namespace

// Each private slot is one test. A slot ending in _data fills a table for the slot of the same
// name, which then runs once per row and fetches the columns by name, so a column's name and type
// must agree in both.
class TestShellController : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Runs before each row as well as each test. Without it the "en" and light theme set by the
    // row "both answer" would still be in force in the row "both fail", which expects zh-CN and
    // dark.
    void init() { OrvyTest::resetProcessState(); }

    void startup_data()
    {
        QTest::addColumn<int>("healthStatus");
        QTest::addColumn<int>("settingsStatus");
        QTest::addColumn<bool>("hasSettings");
        QTest::addColumn<bool>("hasHealth");
        QTest::addColumn<QString>("error"); // empty: none
        QTest::addColumn<int>("retryPauseMs"); // 0: no retry scheduled

        QTest::newRow("both answer") << 200 << 200 << true << true << "" << 0;
        // A health failure alone is no backend error and schedules nothing: the settings decide
        // whether start-up worked.
        QTest::newRow("health fails, settings answer") << 500 << 200 << true << false << "" << 0;
        QTest::newRow("settings fail, health answers")
            << 200 << 503 << false << true << "settings broke" << 1000;
        // The star stands for "either message". The two requests are in flight together, so which
        // failure arrives first is not fixed.
        QTest::newRow("both fail") << 500 << 503 << false << false << "*" << 1000;
    }
    void startup()
    {
        QFETCH(int, healthStatus);
        QFETCH(int, settingsStatus);
        QFETCH(bool, hasSettings);
        QFETCH(bool, hasHealth);
        QFETCH(QString, error);
        QFETCH(int, retryPauseMs);

        ScriptedHttpServer server;
        QVERIFY(server.listen());
        server.on("GET", "/api/health",
                  healthStatus == 200 ? ScriptedReply::json(healthJson())
                                      : failing(healthStatus, "health broke"));
        server.on("GET", "/api/settings",
                  settingsStatus == 200 ? ScriptedReply::json(settingsJson("en", "light"))
                                        : failing(settingsStatus, "settings broke"));
        // The user request is refused in every row, yet the first two rows expect no error: a
        // refused user leaves backendError() alone.
        server.on("GET", "/api/user/me", failing(401, "not signed in"));

        Rig rig(server.baseUrl());
        // The task succeeds even in the rows where both requests fail. Backend failures are
        // reported through backendError(), so succeeded() says only that the task ran to its end.
        const auto done = OrvyTest::runTask(rig.controller.bootstrap());
        QVERIFY2(done.succeeded(), qPrintable(done.failureText()));

        // One notification, at the end.
        QCOMPARE(rig.notifications.count(), 1);
        QCOMPARE(rig.controller.settings().has_value(), hasSettings);
        QCOMPARE(rig.controller.health().has_value(), hasHealth);
        if (error.isEmpty()) {
            QVERIFY(!rig.controller.backendError());
        } else if (error == "*") {
            // Of two failures only the first to arrive counts.
            QVERIFY(rig.controller.backendError() == QString("health broke")
                    || rig.controller.backendError() == QString("settings broke"));
        } else {
            QCOMPARE(rig.controller.backendError(), std::optional<QString>(error));
        }
        // Exactly one pause of 1000 ms may be on record. retryAttempts() is already 1 although the
        // timer has not fired, because an attempt is counted when it is scheduled.
        if (retryPauseMs) {
            QCOMPARE(rig.timer.pauses,
                     QList<std::chrono::milliseconds> { std::chrono::milliseconds(retryPauseMs) });
            QCOMPARE(rig.controller.retryAttempts(), 1);
            QVERIFY(rig.controller.retryPending());
        } else {
            QVERIFY(rig.timer.pauses.isEmpty());
            QCOMPARE(rig.controller.retryAttempts(), 0);
        }
        // Language and theme come from the settings, when they came.
        QCOMPARE(I18n::language(), hasSettings ? QString("en") : QString("zh-CN"));
        QCOMPARE(OrvyPalette::mode(), hasSettings ? OrvyThemeMode::Light : OrvyThemeMode::Dark);
    }

    // Proves the overlap by connection rather than by timing. If settings waited for the health
    // reply, its request could reuse the connection that had just become free, and both would
    // carry the same number.
    void startupAsksForHealthAndSettingsAtOnce()
    {
        ScriptedHttpServer server;
        QVERIFY(server.listen());
        // Health answers late: settings must already be on its way by then.
        ScriptedReply slowHealth = ScriptedReply::json(healthJson());
        slowHealth.delay = 300ms;
        server.on("GET", "/api/health", slowHealth);
        server.on("GET", "/api/settings", ScriptedReply::json(settingsJson()));
        server.on("GET", "/api/user/me", failing(401, "no user"));
        Rig rig(server.baseUrl());
        QVERIFY(OrvyTest::runTask(rig.controller.bootstrap()).succeeded());

        QList<int> connections;
        QStringList paths;
        for (const auto &request : server.requests()) {
            // The user request is left out because it would upset the count of two, and its place
            // in the order is not under test here.
            if (request.path != "/api/user/me") {
                connections << request.connection;
                paths << QString::fromUtf8(request.path);
            }
        }
        // Must come first: QCOMPARE leaves the test on a mismatch, so the indexing of
        // connections[0] and connections[1] below is reached only with two entries.
        QCOMPARE(paths.size(), 2);
        QVERIFY(paths.contains("/api/health") && paths.contains("/api/settings"));
        // Two requests in flight together cannot share one connection.
        QVERIFY(connections[0] != connections[1]);
    }

    // Nothing listens on the port, so every attempt fails. Firing the fake timer by hand spares
    // the test the 1 + 2 + 4 + 8 + 16 = 31 seconds the real pauses would take.
    void retriesBackOffThenStop()
    {
        Rig rig(QStringLiteral("http://127.0.0.1:%1").arg(OrvyTest::closedPort()));
        QVERIFY(OrvyTest::runTask(rig.controller.bootstrap()).succeeded());
        QVERIFY(rig.controller.backendError()->startsWith(QStringLiteral("无法连接后端（")));

        // At the top of each pass the failed start-up before it has already scheduled this retry.
        // Pass 1 finds the attempt counted by bootstrap(), and pass 5 fires the 16 s pause.
        for (int retry = 1; retry <= 5; ++retry) {
            QCOMPARE(rig.controller.retryAttempts(), retry);
            // Taken anew in each pass and before firing, so that the wait below is for this
            // retry's own notification.
            const int before = rig.notifications.count();
            QVERIFY(FakeOneShotTimer::fire(rig.timer));
            // Each retry is a full start-up that ends in one notification.
            QTRY_COMPARE(rig.notifications.count(), before + 1);
        }
        // Each pause is twice the one before, so pause n lasts 2^(n-1) seconds. A sixth entry
        // would mean that the fifth failure had scheduled another retry.
        const QList<std::chrono::milliseconds> expected { 1s, 2s, 4s, 8s, 16s };
        QCOMPARE(rig.timer.pauses, expected);
        // After the fifth failed retry nothing is left pending.
        QVERIFY(!rig.controller.retryPending());
        QCOMPARE(rig.controller.retryAttempts(), 5);

        // The retry button still gives one attempt per press, without a timer.
        QVERIFY(OrvyTest::runTask(rig.controller.bootstrap()).succeeded());
        QVERIFY(!rig.controller.retryPending());
        // Still five: the failed attempt by hand has not started a new series of pauses.
        QCOMPARE(rig.timer.pauses.size(), 5);
    }

    // Does without Rig, which sets a base URL and a token in the environment. Here both have to
    // come from the endpoint file, first with a dead address and then with a live one.
    void backendArrivesOnANewPortDuringTheRetries()
    {
        QTemporaryDir home;
        QVERIFY(home.isValid());
        writeEndpointFile(home.path(),
                          QStringLiteral("http://127.0.0.1:%1").arg(OrvyTest::closedPort()),
                          "old-token");
        // The file is looked up below this directory, as .ORVY/ui-backend.json.
        ScopedEnv homeEnv("ORVY_UI_HOME", home.path().toUtf8());
        // These three are given no value, which leaves the endpoint file as the one source of
        // address and token.
        ScopedEnv noBaseUrl("ORVY_UI_BASE_URL", std::nullopt);
        ScopedEnv noPort("ORVY_UI_PORT", std::nullopt);
        ScopedEnv noToken("ORVY_UI_TOKEN", std::nullopt);

        // As in Rig, the record is declared before the controller whose timer points to it.
        FakeOneShotTimer::Record timer;
        ShellController controller(0, std::make_unique<FakeOneShotTimer>(&timer));
        QSignalSpy notifications(&controller, &ShellController::changed);
        QVERIFY(OrvyTest::runTask(controller.bootstrap()).succeeded());
        QVERIFY(controller.backendError());
        QVERIFY(FakeOneShotTimer::fire(timer));
        // One notification from bootstrap() and one from the retry. The file still names the
        // closed port, so this retry fails as well and schedules the next.
        QTRY_COMPARE(notifications.count(), 2);
        QVERIFY(controller.backendError());

        // The backend comes up elsewhere and announces itself in the file.
        ScriptedHttpServer server;
        QVERIFY(server.listen());
        server.on("GET", "/api/health", ScriptedReply::json(healthJson()));
        server.on("GET", "/api/settings", ScriptedReply::json(settingsJson()));
        server.on("GET", "/api/user/me", failing(401, "no user"));
        // Written once the replies are scripted and before the timer fires. The controller is the
        // same object as before, so it can reach the server only by reading the file again at the
        // retry.
        writeEndpointFile(home.path(), server.baseUrl(), "new-token");

        QVERIFY(FakeOneShotTimer::fire(timer));
        QTRY_VERIFY(controller.settings().has_value());
        QVERIFY(!controller.backendError());
        // Success takes the count back to zero. It stood at 2 here: one for the retry scheduled by
        // bootstrap(), one for the retry scheduled when the first retry failed.
        QCOMPARE(controller.retryAttempts(), 0);
        QVERIFY(!controller.retryPending());
        QCOMPARE(controller.api().baseUrl(), server.baseUrl());
        // Even the first request to the new address must carry the new token. "old-token" here
        // would mean that only the address had been read again.
        const auto &first = server.requests().constFirst();
        QCOMPARE(first.header("X-ORVY-UI-Token"), QByteArray("new-token"));
    }

    void aRetryAfterSuccessDoesNothing()
    {
        ScriptedHttpServer server;
        QVERIFY(server.listen());
        server.on("GET", "/api/health", ScriptedReply::json(healthJson()));
        // This reply holds until a later on() for the same method and path takes its place, as
        // happens below. Until then the failed settings read leaves a retry pending.
        server.on("GET", "/api/settings", failing(500, "not yet"));
        server.on("GET", "/api/user/me", failing(401, "no user"));
        Rig rig(server.baseUrl());
        QVERIFY(OrvyTest::runTask(rig.controller.bootstrap()).succeeded());
        QVERIFY(rig.controller.retryPending());

        // The retry button wins the race: settings arrive before the timer.
        server.on("GET", "/api/settings", ScriptedReply::json(settingsJson()));
        QVERIFY(OrvyTest::runTask(rig.controller.bootstrap()).succeeded());
        QVERIFY(rig.controller.settings());
        // Start-up cancelled the pending timer.
        QVERIFY(!rig.controller.retryPending());
        QCOMPARE(rig.controller.retryAttempts(), 0);
    }

    void goToNotifiesOnlyOnAChange()
    {
        // No start-up is run, so the spy counts signals from goTo() alone, and the unreachable
        // address does not matter.
        Rig rig(QStringLiteral("http://127.0.0.1:%1").arg(OrvyTest::closedPort()), 3);
        QCOMPARE(rig.controller.pageIndex(), 3);
        rig.controller.goTo(3);
        QCOMPARE(rig.notifications.count(), 0);
        rig.controller.goTo(2);
        QCOMPARE(rig.notifications.count(), 1);
        QCOMPARE(rig.controller.pageIndex(), 2);
    }

    // A row gives either messageKey or message. The key is stored, not its text, because a data
    // function runs before init(): a text looked up here would be in whatever language was then
    // set.
    void updateCheck_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QJsonObject>("reply");
        QTest::addColumn<QString>("messageKey"); // looked up; empty: `message` below
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("error");
        QTest::addColumn<QString>("notice");
        QTest::addColumn<double>("progress");
        QTest::addColumn<int>("modelsRevision");

        // An empty message falls back to the text of update.done. Two updated models raise
        // modelsRevision by one, not by two: the step is taken per check.
        QTest::newRow("empty message, two models updated")
            << 200 << QJsonObject { { "message", "" }, { "updatedModels", 2 } } << "update.done"
            << ""
            << ""
            << "" << 1.0 << 1;
        // An error inside a reply with status 200 does not fail the check: progress still reaches
        // 1.0 and the backend's own message is shown. No updatedModels, so the revision stays at
        // 0.
        QTest::newRow("message, error and launcher notice")
            << 200
            << QJsonObject { { "message", "Models are current" },
                             { "error", "one source skipped" },
                             { "launcherMessage", "Launcher 3.0 is out" } }
            << ""
            << "Models are current"
            << "one source skipped"
            << "Launcher 3.0 is out" << 1.0 << 0;
        // On a failed request the backend's message moves to the error, the main line becomes the
        // text of update.offline, and progress stays at 0.0.
        QTest::newRow("check fails")
            << 502 << QJsonObject { { "message", "upstream gone" } } << "update.offline"
            << ""
            << "upstream gone"
            << "" << 0.0 << 0;
    }
    void updateCheck()
    {
        QFETCH(int, status);
        QFETCH(QJsonObject, reply);
        QFETCH(QString, messageKey);
        QFETCH(QString, message);
        QFETCH(QString, error);
        QFETCH(QString, notice);
        QFETCH(double, progress);
        QFETCH(int, modelsRevision);

        ScriptedHttpServer server;
        QVERIFY(server.listen());
        server.on("POST", "/api/update/check", ScriptedReply::json(reply, status));
        Rig rig(server.baseUrl());
        QVERIFY(!rig.controller.updateVisible());

        // The task is held, not awaited. No event loop runs before the checks below, so they see
        // the state that checkUpdate() sets before its first wait.
        auto check = rig.controller.checkUpdate();
        // At once: visible, busy, the checking line, no progress yet.
        QVERIFY(rig.controller.updateVisible());
        QVERIFY(rig.controller.updateBusy());
        QCOMPARE(rig.controller.updateMessage(), T("update.checking"));
        QCOMPARE(rig.controller.updateProgress(), 0.0);
        // runTask takes the task over, so `check` must not be used after this line.
        QVERIFY(OrvyTest::runTask(std::move(check)).succeeded());

        QVERIFY(!rig.controller.updateBusy());
        QVERIFY(rig.controller.updateVisible());
        QCOMPARE(rig.controller.updateMessage(), messageKey.isEmpty() ? message : T(messageKey));
        QCOMPARE(rig.controller.updateError(), error);
        QCOMPARE(rig.controller.updateNotice(), notice);
        QCOMPARE(rig.controller.updateProgress(), progress);
        QCOMPARE(rig.controller.modelsRevision(), modelsRevision);
        QCOMPARE(server.requests().size(), 1);
        // Compared byte for byte, so the body has to be compact JSON with this one field.
        QCOMPARE(server.requests().constFirst().body, QByteArray(R"({"force":true})"));
    }

    void oneUpdateCheckAtATime()
    {
        ScriptedHttpServer server;
        QVERIFY(server.listen());
        ScriptedReply slow = ScriptedReply::json(QJsonObject { { "message", "done" } });
        slow.delay = 200ms;
        server.on("POST", "/api/update/check", slow);
        Rig rig(server.baseUrl());

        auto first = rig.controller.checkUpdate();
        // Nothing runs between the two calls, so this one meets the busy state that the first has
        // already set.
        auto second = rig.controller.checkUpdate();
        // The second returns at once while the first runs.
        QVERIFY(second.isReady());
        QVERIFY(!first.isReady());
        QVERIFY(OrvyTest::runTask(std::move(first)).succeeded());
        // A single request shows that the second call was turned away rather than queued behind
        // the first.
        QCOMPARE(server.requests().size(), 1);
        QCOMPARE(rig.controller.updateMessage(), QString("done"));
    }

    // Four steps build on one another: a failed save, a good one, a failed reload, a good one.
    // Each starts from the record and error the step before has left, so their order cannot be
    // changed freely.
    void savingAndReloadingSettings()
    {
        ScriptedHttpServer server;
        QVERIFY(server.listen());
        server.on("GET", "/api/health", ScriptedReply::json(healthJson()));
        server.on("GET", "/api/settings", ScriptedReply::json(settingsJson("zh-CN", "dark")));
        server.on("GET", "/api/user/me", failing(401, "no user"));
        server.on("POST", "/api/settings", failing(500, "disk full"));
        Rig rig(server.baseUrl());
        QVERIFY(OrvyTest::runTask(rig.controller.bootstrap()).succeeded());
        QCOMPARE(rig.controller.settings()->renderFps, 60);

        // A failed save keeps the record, the language and the theme.
        SettingsPatch patch;
        // Only the fields that are set are sent. With the language alone the body is
        // {"language":"en"}, as compared below.
        patch.language = QStringLiteral("en");
        const int before = rig.notifications.count();
        // succeeded() holds although the server answers 500; the failure shows in backendError()
        // instead.
        QVERIFY(OrvyTest::runTask(rig.controller.saveSettings(patch)).succeeded());
        QCOMPARE(rig.notifications.count(), before + 1);
        QCOMPARE(rig.controller.backendError(), std::optional<QString>("disk full"));
        QCOMPARE(rig.controller.settings()->language, QString("zh-CN"));
        QCOMPARE(I18n::language(), QString("zh-CN"));
        QCOMPARE(server.requests().constLast().body, QByteArray(R"({"language":"en"})"));

        // A successful save takes the backend's reply whole and applies it.
        server.on("POST", "/api/settings", ScriptedReply::json(settingsJson("en", "light")));
        QVERIFY(OrvyTest::runTask(rig.controller.saveSettings(patch)).succeeded());
        QVERIFY(!rig.controller.backendError());
        QCOMPARE(rig.controller.settings()->language, QString("en"));
        QCOMPARE(I18n::language(), QString("en"));
        // The patch named only the language, so the light theme can only have come from the record
        // in the reply.
        QCOMPARE(OrvyPalette::mode(), OrvyThemeMode::Light);

        // Reloading that fails only sets the error; one that works clears it.
        server.on("GET", "/api/settings", failing(500, "gone"));
        QVERIFY(OrvyTest::runTask(rig.controller.reloadSettings()).succeeded());
        QCOMPARE(rig.controller.backendError(), std::optional<QString>("gone"));
        QCOMPARE(rig.controller.settings()->language, QString("en"));
        auto fresh = settingsJson("en", "light");
        // 60 in every record so far, so 30 can only come from this reply.
        fresh["renderFps"] = 30;
        server.on("GET", "/api/settings", ScriptedReply::json(fresh));
        QVERIFY(OrvyTest::runTask(rig.controller.reloadSettings()).succeeded());
        QVERIFY(!rig.controller.backendError());
        QCOMPARE(rig.controller.settings()->renderFps, 30);
    }

    void anOvertakenSettingsReplyIsDropped_data()
    {
        QTest::addColumn<bool>("thenSave");
        QTest::newRow("a newer reload") << false;
        QTest::newRow("a save") << true;
    }

    // A reload still on its way when a newer settings request is answered
    // carries an older record: arriving last, it must not replace the newer.
    void anOvertakenSettingsReplyIsDropped()
    {
        QFETCH(bool, thenSave);
        ScriptedHttpServer server;
        QVERIFY(server.listen());
        server.on("GET", "/api/health", ScriptedReply::json(healthJson()));
        server.on("GET", "/api/settings", ScriptedReply::json(settingsJson()));
        server.on("GET", "/api/user/me", failing(401, "no user"));
        Rig rig(server.baseUrl());
        QVERIFY(OrvyTest::runTask(rig.controller.bootstrap()).succeeded());
        QCOMPARE(rig.controller.settings()->renderFps, 60);

        // The first read is answered late, with the record as it was; the
        // request after it is answered at once with the new one.
        QJsonObject fresh = settingsJson();
        fresh["renderFps"] = 30;
        // Counting begins after start-up. Its own settings read was answered by the plain reply
        // above, so the reload below is read number 1, the late one.
        int reads = 0;
        server.on("GET", "/api/settings", lateFirstRead(reads, fresh));
        server.on("POST", "/api/settings", ScriptedReply::json(fresh));

        // Only started here. The request goes out and its reply is handled while the event loop
        // runs in the waits that follow.
        auto older = rig.controller.reloadSettings();
        // Each request may have a connection of its own: the later one is
        // sent only once the first has reached the server, so it is later.
        QTRY_COMPARE(reads, 1);
        if (thenSave) {
            SettingsPatch patch;
            patch.renderFps = 30;
            // The task's value, not just its end, tells that the save was accepted.
            QCOMPARE(OrvyTest::runTask(rig.controller.saveSettings(patch)).value, true);
        } else {
            QVERIFY(OrvyTest::runTask(rig.controller.reloadSettings()).succeeded());
        }
        // Checked before and after the older task ends: here the newer 30 is in place, and after
        // the late reply with 60 has landed it must still be there.
        QCOMPARE(rig.controller.settings()->renderFps, 30);
        QVERIFY(OrvyTest::runTask(std::move(older)).succeeded());
        // A save adds no GET, so the count stays at 1; a second reload makes it 2.
        QCOMPARE(reads, thenSave ? 1 : 2);
        QCOMPARE(rig.controller.settings()->renderFps, 30);
        // A dropped reply is not a failure and leaves no error behind.
        QVERIFY(!rig.controller.backendError());
    }

    // A page opened during start-up may reload the settings while start-up's
    // own read is still on its way: start-up's older record, landing last,
    // must not undo the page's.
    void aReloadDuringStartUpOutranksIt()
    {
        ScriptedHttpServer server;
        QVERIFY(server.listen());
        server.on("GET", "/api/health", ScriptedReply::json(healthJson()));
        server.on("GET", "/api/user/me", failing(401, "no user"));
        QJsonObject fresh = settingsJson();
        fresh["renderFps"] = 30;
        int reads = 0;
        // Set before bootstrap(), so that start-up's own read is number 1 and is held back for 300
        // ms.
        server.on("GET", "/api/settings", lateFirstRead(reads, fresh));
        Rig rig(server.baseUrl());

        auto starting = rig.controller.bootstrap();
        QTRY_COMPARE(reads, 1);
        QVERIFY(OrvyTest::runTask(rig.controller.reloadSettings()).succeeded());
        QCOMPARE(rig.controller.settings()->renderFps, 30);
        QVERIFY(OrvyTest::runTask(std::move(starting)).succeeded());
        // Two reads: the reload sent a request of its own instead of waiting for start-up's.
        QCOMPARE(reads, 2);
        QCOMPARE(rig.controller.settings()->renderFps, 30);
        QVERIFY(!rig.controller.backendError());
    }

    // A read sent while a save is on its way may be answered before the save
    // is done, with the record as it was: the save's reply, arriving last,
    // is the record in force.
    void aSaveOutranksAReadSentAfterIt()
    {
        ScriptedHttpServer server;
        QVERIFY(server.listen());
        server.on("GET", "/api/health", ScriptedReply::json(healthJson()));
        server.on("GET", "/api/settings", ScriptedReply::json(settingsJson()));
        server.on("GET", "/api/user/me", failing(401, "no user"));
        Rig rig(server.baseUrl());
        QVERIFY(OrvyTest::runTask(rig.controller.bootstrap()).succeeded());

        QJsonObject saved = settingsJson();
        saved["renderFps"] = 30;
        ScriptedReply slowSave = ScriptedReply::json(saved);
        // Holds the save's reply back while the GET is answered at once with the old 60.
        slowSave.delay = 300ms;
        server.on("POST", "/api/settings", slowSave);
        SettingsPatch patch;
        patch.renderFps = 30;
        auto saving = rig.controller.saveSettings(patch);
        QVERIFY(OrvyTest::runTask(rig.controller.reloadSettings()).succeeded());
        QCOMPARE(OrvyTest::runTask(std::move(saving)).value, true);
        // The request sent first wins here, unlike in the two tests above. Ranking replies by
        // sending order alone would drop the save's reply and leave 60.
        QCOMPARE(rig.controller.settings()->renderFps, 30);
    }

    void userColourAtStartup_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QJsonObject>("user");
        QTest::addColumn<QString>("accent");

        // Written in the same "#rrggbb" form as the accent compared below; HexRgb leaves out the
        // alpha part.
        const QString unchanged
            = QColor::fromRgba(OrvyPalette::kDefaultAccent).name(QColor::HexRgb);
        // The backend sends the colour without "#" and in capitals; QColor::name() gives it back
        // as "#7c6cff".
        QTest::newRow("text colour")
            << 200 << QJsonObject { { "username", "ann" }, { "theme_color", "7C6CFF" } }
            << "#7c6cff";
        QTest::newRow("no user (401)")
            << 401 << QJsonObject { { "message", "no user" } } << unchanged;
        QTest::newRow("colour of another type")
            << 200 << QJsonObject { { "theme_color", 7 } } << unchanged;
        QTest::newRow("empty colour") << 200 << QJsonObject { { "theme_color", "" } } << unchanged;
        QTest::newRow("backend error") << 500 << QJsonObject { { "message", "boom" } } << unchanged;
    }
    void userColourAtStartup()
    {
        QFETCH(int, status);
        QFETCH(QJsonObject, user);
        QFETCH(QString, accent);

        ScriptedHttpServer server;
        QVERIFY(server.listen());
        server.on("GET", "/api/health", ScriptedReply::json(healthJson()));
        server.on("GET", "/api/settings", ScriptedReply::json(settingsJson()));
        server.on("GET", "/api/user/me", ScriptedReply::json(user, status));
        Rig rig(server.baseUrl());
        // The palette is shared by the whole process. The spy is attached before start-up so that
        // a change made during it is counted.
        QSignalSpy accentChanges(&OrvyPalette::instance(), &OrvyPalette::accentChanged);
        QVERIFY(OrvyTest::runTask(rig.controller.bootstrap()).succeeded());
        QTRY_VERIFY(std::any_of(server.requests().begin(), server.requests().end(),
                                [](const auto &r) { return r.path == "/api/user/me"; }));
        // The colour step is not awaited; let its reply land, then look.
        QVERIFY(OrvyTest::runTask(rig.controller.api().health()).succeeded());
        QTRY_COMPARE(OrvyPalette::accent().name(QColor::HexRgb), accent);
        // One signal for a colour taken over, none when the accent stays as it was.
        QCOMPARE(accentChanges.count(), accent == "#7c6cff" ? 1 : 0);
    }
};

// Gives a main() with a QCoreApplication and no GUI, enough for signals and network. The .moc file
// is included because the class with Q_OBJECT is declared in a .cpp file.
QTEST_GUILESS_MAIN(TestShellController)
#include "test_shell_controller.moc"
