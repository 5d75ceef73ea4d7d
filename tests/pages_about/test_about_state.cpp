// The about page's state against a scripted backend: the load with its
// failure and retry, the re-download's outcome rules, the repository link, and
// that a closed page takes no outcome.
#include "about_fixture.h"

#include "core/i18n.h"
#include "core/pages/about_state.h"
#include "support/scripted_backend.h"
#include "support/task_runner.h"

#include <QJsonDocument>
#include <QPointer>
#include <QSignalSpy>
#include <QtTest>

using namespace orvy;
using namespace std::chrono_literals;
using AboutTest::aboutJson;
using AboutTest::contributorJson;
using AboutTest::failing;
using AboutTest::redownloadReply;
using OrvyTest::ScriptedReply;

namespace {

// One page state on its own scripted server, with empty credits. The state is declared last and so
// destroyed first, before the controller it points to. It is held by pointer so that a test can
// destroy it early, as closing the page does.
struct Rig
{
    Rig() { state = std::make_unique<AboutState>(backend.controller.get(), AboutCredits {}); }

    // Scripts the record and runs the load to its end, so on return the record is in the state.
    // The reply stays registered for later loads until another is set for the same path.
    void loadRecord(const QJsonObject &record)
    {
        backend.server.on("GET", "/api/about", ScriptedReply::json(record));
        OrvyTest::runTask(state->load());
    }

    OrvyTest::ScriptedBackend backend;
    std::unique_ptr<AboutState> state;
};

} // namespace

class TestAboutState : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // The outcome texts below are compared with Chinese literals, so the language must be fixed.
    void init() { I18n::setLanguage(QStringLiteral("zh-CN")); }

    void startsLoadingWithNothing()
    {
        Rig rig;
        // A new state already counts as loading, before open() is called, so the page can begin
        // with its spinner and not with empty cards.
        QVERIFY(rig.state->loading());
        QVERIFY(!rig.state->info());
        QVERIFY(!rig.state->loadError());
        QVERIFY(!rig.state->redownloading());
        QVERIFY(!rig.state->redownloadMessage());
        QVERIFY(!rig.state->redownloadOk());
        QCOMPARE(rig.state->body(), PageBody::Loading);
    }

    void openLoadsTheRecord()
    {
        Rig rig;
        rig.backend.server.on("GET", "/api/about",
                              ScriptedReply::json(aboutJson(
                                  { contributorJson("Ada", 12), contributorJson("Lin", 0) })));
        // Attached before open(), because the first change is signalled inside that call.
        QSignalSpy changes(rig.state.get(), &AboutState::changed);
        rig.state->open();
        // open() returns with the load under way: one change for the start and no result yet. The
        // second comes when the reply has been taken in, so one load makes exactly two.
        QCOMPARE(changes.count(), 1);
        QVERIFY(rig.state->loading());
        QTRY_VERIFY(!rig.state->loading());
        QCOMPARE(changes.count(), 2);
        QCOMPARE(rig.state->body(), PageBody::Content);
        QCOMPARE(rig.state->info()->appName, QString("Brisvel ORVY"));
        QCOMPARE(rig.state->info()->version, QString("1.4.2"));
        QCOMPARE(rig.state->info()->contributors.size(), 2);
        // A contributor with zero contributions is kept, not filtered out.
        QCOMPARE(rig.state->info()->contributors[1].contributions, 0);
        QCOMPARE(rig.backend.requestsTo("GET", "/api/about"), 1);
    }

    void loadFailureThenRetry_data()
    {
        QTest::addColumn<QByteArray>("reply"); // a JSON text, or a status for a failure
        QTest::addColumn<QString>("error"); // "*": any non-empty text

        // The failing status shows the message from the reply's body. The other two arrive with a
        // good status but do not fit the record: one is an array, the other has a number for the
        // version. Their wording is left open with "*".
        QTest::newRow("status 500") << QByteArray("500") << QString("about is broken");
        QTest::newRow("not an object") << QByteArray("[1, 2]") << QString("*");
        QTest::newRow("wrong type") << QByteArray(R"({"version": 3})") << QString("*");
    }
    void loadFailureThenRetry()
    {
        QFETCH(QByteArray, reply);
        QFETCH(QString, error);

        Rig rig;
        if (reply == "500") {
            rig.backend.server.on("GET", "/api/about", failing(500, "about is broken"));
        } else {
            // Both remaining rows are valid JSON, so the document holds either an array or an
            // object and is passed on as whichever it is.
            const QJsonDocument document = QJsonDocument::fromJson(reply);
            rig.backend.server.on("GET", "/api/about",
                                  ScriptedReply::json(document.isArray()
                                                          ? QJsonValue(document.array())
                                                          : QJsonValue(document.object())));
        }
        OrvyTest::runTask(rig.state->load());
        QVERIFY(!rig.state->loading());
        QVERIFY(!rig.state->info());
        QCOMPARE(rig.state->body(), PageBody::Error);
        QVERIFY(rig.state->loadError());
        if (error == "*")
            QVERIFY(!rig.state->loadError()->isEmpty());
        else
            QCOMPARE(*rig.state->loadError(), error);

        // The retry clears the failure as it starts and shows the record.
        rig.backend.server.on("GET", "/api/about", ScriptedReply::json(aboutJson()));
        // Starts false, so the retry also fails the test if it signals no change while loading.
        bool sawSpinnerWithoutError = false;
        // The error has to be looked at during the load; once the task has ended, a cleared error
        // no longer shows when it was cleared.
        connect(rig.state.get(), &AboutState::changed, this, [&] {
            if (rig.state->loading())
                sawSpinnerWithoutError = !rig.state->loadError();
        });
        OrvyTest::runTask(rig.state->load());
        QVERIFY(sawSpinnerWithoutError);
        QVERIFY(!rig.state->loadError());
        QCOMPARE(rig.state->body(), PageBody::Content);
        QCOMPARE(rig.state->info()->platform, QString("Linux x86_64"));
    }

    void aFailedReloadShowsTheErrorNotTheOldCards()
    {
        Rig rig;
        rig.loadRecord(aboutJson());
        rig.backend.server.on("GET", "/api/about", failing(503, "backend asleep"));
        OrvyTest::runTask(rig.state->load());
        // The error wins over a record loaded earlier. Whether info() still holds the old record
        // is not checked.
        QCOMPARE(rig.state->body(), PageBody::Error);
        QCOMPARE(rig.state->loadError(), std::optional<QString>("backend asleep"));
    }

    void redownloadOutcome_data()
    {
        // The first four columns make the reply and the last two are what the state must hold
        // afterwards. With a status other than 200 only the message is sent.
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("state");
        QTest::addColumn<QString>("version");
        QTest::addColumn<QString>("message");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<QString>("shown");

        const QString okText
            = QString::fromUtf8("已下载 v1.5.0，完整性校验通过（sha256 一致），重启后生效");
        // On success the text is built from the version and the backend's own message is not
        // shown, so "saved to /x" must not appear.
        QTest::newRow("Ready") << 200 << "Ready"
                               << "1.5.0"
                               << "saved to /x" << true << okText;
        // A package that was already there counts as success, with the same text as a new
        // download.
        QTest::newRow("UpToDate") << 200 << "UpToDate"
                                  << "1.5.0"
                                  << "" << true << okText;
        // State names are matched exactly. "ready" is not "Ready", so it is a failure and the
        // backend's message is shown.
        QTest::newRow("ready in lower case") << 200 << "ready"
                                             << "1.5.0"
                                             << "odd state" << false << "odd state";
        // With no message to show, a general failure text takes its place, so a failure is never
        // blank.
        QTest::newRow("empty state, empty message")
            << 200 << ""
            << "1.5.0"
            << "" << false << QString::fromUtf8("重新下载失败");
        QTest::newRow("Failed with the checksum message")
            << 200 << "Failed"
            << ""
            << "sha256 mismatch" << false << "sha256 mismatch";
        // A request that fails altogether ends up in the same two fields as a failed download, not
        // as a load error.
        QTest::newRow("backend error") << 500 << ""
                                       << ""
                                       << "disk full" << false << "disk full";
    }
    void redownloadOutcome()
    {
        QFETCH(int, status);
        QFETCH(QString, state);
        QFETCH(QString, version);
        QFETCH(QString, message);
        QFETCH(bool, ok);
        QFETCH(QString, shown);

        Rig rig;
        // A previous outcome, so that its disappearance at the start shows.
        rig.backend.server.on(
            "POST", "/api/launcher/redownload",
            ScriptedReply::json(QJsonObject { { "state", "Failed" }, { "message", "earlier" } }));
        OrvyTest::runTask(rig.state->redownloadLauncher());
        QCOMPARE(rig.state->redownloadMessage(), std::optional<QString>("earlier"));
        rig.backend.server.on("POST", "/api/launcher/redownload",
                              status == 200 ? redownloadReply(state, version, message)
                                            : failing(status, message));

        // A copy of the three values at one change. Reading the state after the task would show
        // just the end and miss what the start cleared.
        struct Seen
        {
            bool busy;
            std::optional<QString> message;
            std::optional<bool> ok;
        };
        QList<Seen> seen;
        connect(rig.state.get(), &AboutState::changed, this, [&] {
            seen.append({ rig.state->redownloading(), rig.state->redownloadMessage(),
                          rig.state->redownloadOk() });
        });
        OrvyTest::runTask(rig.state->redownloadLauncher());

        // Exactly two changes: the first has busy set and the old outcome gone, the second has
        // busy cleared and the message and verdict set together. Checking the size first also
        // makes both indexes valid.
        QCOMPARE(seen.size(), 2);
        QVERIFY(seen[0].busy);
        QVERIFY(!seen[0].message);
        QVERIFY(!seen[0].ok);
        QVERIFY(!seen[1].busy);
        QCOMPARE(seen[1].ok, std::optional<bool>(ok));
        QCOMPARE(seen[1].message, std::optional<QString>(shown));
        // The earlier download made one request and this one made the other.
        QCOMPARE(rig.backend.requestsTo("POST", "/api/launcher/redownload"), 2);
    }

    void asecondRedownloadWhileOneRunsIsIgnored()
    {
        Rig rig;
        ScriptedReply slow = redownloadReply("Ready", "1.5.0", "");
        // Long enough for the second call to be made while the first still waits for its reply.
        slow.delay = 200ms;
        rig.backend.server.on("POST", "/api/launcher/redownload", slow);
        // The download begins with the call itself, before the task is run, so the busy flag is
        // already set on the next line.
        auto first = rig.state->redownloadLauncher();
        QVERIFY(rig.state->redownloading());
        // The ignored call ends at once as a success, not an error, and must leave the first one's
        // busy flag alone.
        QVERIFY(OrvyTest::runTask(rig.state->redownloadLauncher()).succeeded());
        QVERIFY(rig.state->redownloading());
        QVERIFY(OrvyTest::runTask(std::move(first)).succeeded());
        QVERIFY(!rig.state->redownloading());
        QCOMPARE(rig.state->redownloadOk(), std::optional<bool>(true));
        // One request shows that the second call was stopped before it reached the server.
        QCOMPARE(rig.backend.requestsTo("POST", "/api/launcher/redownload"), 1);
    }

    // Loading and re-downloading are tracked apart. If they shared a flag, the finished load would
    // end the download's busy state, or the load would be refused.
    void aLoadAndARedownloadMayOverlap()
    {
        Rig rig;
        rig.loadRecord(aboutJson());
        ScriptedReply slow = redownloadReply("Ready", "1.5.0", "");
        slow.delay = 200ms;
        rig.backend.server.on("POST", "/api/launcher/redownload", slow);
        auto redownload = rig.state->redownloadLauncher();
        OrvyTest::runTask(rig.state->load());
        // The load's reply has no delay, so it is done while the 200 ms one is still pending.
        QVERIFY(rig.state->redownloading());
        QCOMPARE(rig.state->body(), PageBody::Content);
        QVERIFY(OrvyTest::runTask(std::move(redownload)).succeeded());
        QCOMPARE(rig.state->redownloadOk(), std::optional<bool>(true));
    }

    void openRepository_data()
    {
        QTest::addColumn<bool>("loaded");
        QTest::addColumn<QString>("repository");
        QTest::addColumn<int>("status");
        QTest::addColumn<int>("requests");

        // Without a record, or with an empty address, nothing is sent. A refusal by the backend
        // still counts one request, and the task still succeeds.
        QTest::newRow("no record yet") << false << "" << 200 << 0;
        QTest::newRow("empty repository") << true << "" << 200 << 0;
        QTest::newRow("opened") << true << "https://git.example.org/school/orvy" << 200 << 1;
        QTest::newRow("refused") << true << "https://git.example.org/school/orvy" << 400 << 1;
    }
    void openRepository()
    {
        QFETCH(bool, loaded);
        QFETCH(QString, repository);
        QFETCH(int, status);
        QFETCH(int, requests);

        Rig rig;
        if (loaded)
            rig.loadRecord(aboutJson({}, "1.0.0", repository));
        rig.backend.server.on(
            "POST", "/api/shell/open-url",
            ScriptedReply::json(QJsonObject { { "message", "opened or not" } }, status));
        // Created after the record is loaded, so the changes made by that load are not counted.
        QSignalSpy changes(rig.state.get(), &AboutState::changed);
        const auto result = OrvyTest::runTask(rig.state->openRepository());
        QVERIFY(result.succeeded());
        QCOMPARE(rig.backend.requestsTo("POST", "/api/shell/open-url"), requests);
        if (requests) {
            // The count above has just been checked, so the open-url request is there and is the
            // newest one.
            const auto &sent = rig.backend.server.requests().last();
            // The inner parentheses are needed: the preprocessor does not treat braces as
            // grouping, and the comma would split the macro's argument.
            QCOMPARE(QJsonDocument::fromJson(sent.body).object(),
                     (QJsonObject { { "url", repository } }));
        }
        // Nothing is shown either way.
        QCOMPARE(changes.count(), 0);
        QVERIFY(!rig.state->redownloadMessage());
        QVERIFY(!rig.state->loadError());
    }

    void aClosedPageTakesNoOutcome()
    {
        Rig rig;
        ScriptedReply slowAbout = ScriptedReply::json(aboutJson());
        // The delays keep the replies away until after the state has been destroyed.
        slowAbout.delay = 100ms;
        rig.backend.server.on("GET", "/api/about", slowAbout);
        ScriptedReply slowRedownload = redownloadReply("Ready", "1.5.0", "");
        slowRedownload.delay = 100ms;
        rig.backend.server.on("POST", "/api/launcher/redownload", slowRedownload);
        ScriptedReply failingLater = failing(500, "late failure");
        failingLater.delay = 100ms;
        rig.backend.server.on("POST", "/api/shell/open-url", failingLater);
        // A record has to be there first, or openRepository() would have no address and would send
        // nothing.
        rig.loadRecord(aboutJson());
        // loadRecord() replaced the delayed reply with an immediate one, so the slow one is set
        // again for the load that is to be interrupted.
        rig.backend.server.on("GET", "/api/about", slowAbout);

        // All three are started and left waiting, with their tasks held here so that they outlive
        // the state.
        auto loading = rig.state->load();
        auto redownloading = rig.state->redownloadLauncher();
        auto opening = rig.state->openRepository();
        // A QPointer turns null when its object is destroyed, so it can be asked afterwards
        // without touching freed memory.
        QPointer<AboutState> watched(rig.state.get());
        rig.state.reset(); // the page closes
        // Every request still ends; nothing may touch the state that is gone.
        QVERIFY(OrvyTest::runTask(std::move(loading)).succeeded());
        QVERIFY(OrvyTest::runTask(std::move(redownloading)).succeeded());
        // This one gets a 500 reply and still succeeds, just as a refused link does on an open
        // page.
        QVERIFY(OrvyTest::runTask(std::move(opening)).succeeded());
        // Closing the page does not take back what was already asked: both requests reached the
        // server.
        QCOMPARE(rig.backend.requestsTo("POST", "/api/launcher/redownload"), 1);
        QCOMPARE(rig.backend.requestsTo("POST", "/api/shell/open-url"), 1);
        QVERIFY(!watched);
    }
};

QTEST_GUILESS_MAIN(TestAboutState)
#include "test_about_state.moc"
