// The model library's state against a scripted backend: what each operation
// asks, what it shows afterwards, and that a closed page takes no outcome.
#include "home_fixture.h"

#include "core/i18n.h"
#include "core/pages/home_state.h"
#include "support/task_runner.h"

#include <QGuiApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QPointer>
#include <QScreen>
#include <QSignalSpy>
#include <QtTest>

using namespace orvy;
using namespace std::chrono_literals;
using HomeTest::failing;
using HomeTest::modelList;
using OrvyTest::ScriptedReply;

namespace {

// A state on the scripted backend, with the questions it asks kept.
struct Rig
{
    // The fake prompt belongs to the state, but it keeps its questions and reads its answer in
    // `prompt`, which stays with the rig. A test can therefore set the answer beforehand and read
    // the questions after the state is done with them.
    Rig()
    {
        state = std::make_unique<HomeState>(backend.controller.get(),
                                            std::make_unique<HomeTest::FakePrompt>(&prompt));
    }

    // The backend's library: its revision and its list.
    void scriptLibrary(int revision, const QStringList &ids)
    {
        // Scripting loads nothing by itself: the state asks when open(), load() or pageShown()
        // runs. Revision and list are set together, so that a reload finds a pair that belongs
        // together.
        backend.server.on("GET", "/api/models/revision",
                          ScriptedReply::json(QJsonObject { { "revision", revision } }));
        backend.server.on("GET", "/api/models", ScriptedReply::json(modelList(ids)));
    }

    // Loads the list and waits for the load to end.
    void loadList(const QStringList &ids)
    {
        // The reply stays in force after this load, so a later load gets the same list until a
        // test scripts the route again. The new script has to be set before the load that should
        // see it.
        backend.server.on("GET", "/api/models", ScriptedReply::json(modelList(ids)));
        OrvyTest::runTask(state->load());
    }

    // Keeps the order of the list, so a comparison with these ids checks the order as well as the
    // content.
    QStringList ids() const
    {
        QStringList out;
        for (const ModelInfo &model : state->models())
            out << model.id;
        return out;
    }

    // The order of these members matters: C++ destroys them in reverse, so the state goes first,
    // while the controller and the prompt record it was given by pointer still exist.
    HomeTest::Backend backend;
    HomeTest::FakePrompt::Record prompt;
    std::unique_ptr<HomeState> state;
};

} // namespace

// Lets a scripted reply be a test data column, as overlappingLoadsTheNewestDecides_data() uses it.
// The macro specialises a Qt template, so it stands outside the namespaces and names the type in
// full.
Q_DECLARE_METATYPE(orvy::OrvyTest::ScriptedReply)

class TestHomeState : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // QtTest calls this before each test function and before each row of a data-driven one, so no
    // test depends on the language an earlier one left behind.
    void init() { I18n::setLanguage(QStringLiteral("zh-CN")); }

    void startsLoadingWithNothing()
    {
        Rig rig;
        // The state counts as loading from its construction, before open() is called. Otherwise a
        // page not yet loaded would look like an empty library.
        QVERIFY(rig.state->loading());
        QVERIFY(rig.state->models().isEmpty());
        QVERIFY(!rig.state->error());
        QVERIFY(!rig.state->notice());
        QCOMPARE(rig.state->body(), PageBody::Loading);
        QVERIFY(!rig.state->canLaunchFirst());
    }

    void load_data()
    {
        QTest::addColumn<QByteArray>("reply"); // a JSON text, or "500" for a failure
        QTest::addColumn<QStringList>("ids");
        // Empty: no error may be set. "*": some text has to be there, whatever it says. Anything
        // else has to match exactly.
        QTest::addColumn<QString>("error");
        // The enum travels as an int, so the column needs no metatype of its own; the test casts
        // body() the same way before comparing.
        QTest::addColumn<int>("body");

        QTest::newRow("two models")
            << QByteArray(R"([{"id":"a","name":"A"},{"id":"b","name":"B"}])")
            << QStringList { "a", "b" } << QString() << int(PageBody::Content);
        // An empty list is a successful answer: no error is set, and the page shows Empty, not
        // Error.
        QTest::newRow("empty list")
            << QByteArray("[]") << QStringList {} << QString() << int(PageBody::Empty);
        QTest::newRow("error reply") << QByteArray("500") << QStringList {}
                                     << QString("disk on fire") << int(PageBody::Error);
        // Valid JSON of the wrong shape. It has to count as a failure and not as an empty library,
        // though its exact wording is left open.
        QTest::newRow("not a list") << QByteArray(R"({"id":"a"})") << QStringList {} << QString("*")
                                    << int(PageBody::Error);
    }
    void load()
    {
        QFETCH(QByteArray, reply);
        QFETCH(QStringList, ids);
        QFETCH(QString, error);
        QFETCH(int, body);

        Rig rig;
        // The row's text is parsed to see which kind of JSON to send: `[]` goes out as an array,
        // while `{"id":"a"}` is no array and goes out as an object, so the state meets the wrong
        // shape itself.
        if (reply == "500")
            rig.backend.server.on("GET", "/api/models", failing(500, "disk on fire"));
        else
            rig.backend.server.on(
                "GET", "/api/models",
                ScriptedReply::json(QJsonDocument::fromJson(reply).isArray()
                                        ? QJsonValue(QJsonDocument::fromJson(reply).array())
                                        : QJsonValue(QJsonDocument::fromJson(reply).object())));
        // Attached before open(), because the first change comes while open() is still running and
        // would otherwise be missed.
        QSignalSpy changes(rig.state.get(), &HomeState::changed);
        rig.state->open();
        // The start of the load is drawn at once: the spinner.
        QCOMPARE(changes.count(), 1);
        // Checked without running the event loop: loading() has to be true as soon as open()
        // returns.
        QVERIFY(rig.state->loading());
        QTRY_VERIFY(!rig.state->loading());
        // One change for the start and one for the end, no more. List, error and the end of
        // loading therefore arrive together, and no view is told of a half-finished state.
        QCOMPARE(changes.count(), 2);

        QCOMPARE(rig.ids(), ids);
        if (error.isEmpty())
            QVERIFY(!rig.state->error());
        else if (error == "*")
            QVERIFY(rig.state->error() && !rig.state->error()->isEmpty());
        else
            QCOMPARE(rig.state->error(), std::optional<QString>(error));
        QCOMPARE(int(rig.state->body()), body);
        // The first model can be launched exactly when there is one: true for "two models", false
        // for the other three rows.
        QCOMPARE(rig.state->canLaunchFirst(), !ids.isEmpty());
    }

    void failedReloadKeepsTheOldList()
    {
        Rig rig;
        rig.loadList({ "a", "b" });
        rig.backend.server.on("GET", "/api/models", failing(503, "backend asleep"));
        // Set from inside the signal, since the moment of interest lies between the start and the
        // end of the reload and is over when runTask() returns.
        bool sawSpinnerWithList = false;
        connect(rig.state.get(), &HomeState::changed, this, [&] {
            // At the start of the reload both old models must still be there and no error set, so
            // the view can go on showing them under the spinner.
            if (rig.state->loading())
                sawSpinnerWithList = rig.state->models().size() == 2 && !rig.state->error();
        });
        OrvyTest::runTask(rig.state->load());
        QVERIFY(sawSpinnerWithList);
        QCOMPARE(rig.ids(), (QStringList { "a", "b" }));
        QCOMPARE(rig.state->error(), std::optional<QString>("backend asleep"));
        // The error decides what the body shows, even though two models are still held.
        QCOMPARE(rig.state->body(), PageBody::Error);

        // The next load clears the failure as it starts.
        rig.backend.server.on("GET", "/api/models", ScriptedReply::json(modelList({ "c" })));
        OrvyTest::runTask(rig.state->load());
        QVERIFY(!rig.state->error());
        QCOMPARE(rig.ids(), QStringList { "c" });
    }

    // Only the newest load's outcome is shown and only its end stops the
    // spinner, whichever of two overlapping loads ends last.
    void overlappingLoadsTheNewestDecides_data()
    {
        // Takes the reply by value, so the delay goes on a copy. 300 ms puts its end behind that
        // of a reply sent without delay, even though that one is asked for later.
        auto late = [](ScriptedReply reply) {
            reply.delay = 300ms;
            return reply;
        };
        QTest::addColumn<ScriptedReply>("older");
        QTest::addColumn<ScriptedReply>("newer");
        QTest::addColumn<QStringList>("ids");
        QTest::addColumn<QString>("error");

        // The newer list is in place when the older reply arrives; taking that one too would put
        // "old" back on the page.
        QTest::newRow("the older ends last")
            << late(ScriptedReply::json(modelList({ "old" })))
            << ScriptedReply::json(modelList({ "new" })) << QStringList { "new" } << QString();
        // The older load ends while the newer one is still waiting. Its failure must not show, and
        // the spinner has to run on until "new" arrives.
        QTest::newRow("the older fails first")
            << failing(500, "older broke") << late(ScriptedReply::json(modelList({ "new" })))
            << QStringList { "new" } << QString();
        // The older load succeeds, but too late to count: the list stays empty and the newer
        // load's error stays on show.
        QTest::newRow("the newer fails")
            << late(ScriptedReply::json(modelList({ "old" }))) << failing(500, "newer broke")
            << QStringList {} << QString("newer broke");
    }
    void overlappingLoadsTheNewestDecides()
    {
        QFETCH(ScriptedReply, older);
        QFETCH(ScriptedReply, newer);
        QFETCH(QStringList, ids);
        QFETCH(QString, error);
        Rig rig;
        // Tells the two requests apart by their order of arrival: the first gets `older`, any
        // later one gets `newer`.
        int served = 0;
        rig.backend.server.on("GET", "/api/models", [&](const OrvyTest::ScriptedRequest &) {
            return served++ == 0 ? older : newer;
        });
        auto first = rig.state->load();
        // The second load may start only when the first request has reached the server. Without
        // this wait the two could arrive in either order and be given each other's replies.
        QTRY_COMPARE(served, 1);
        auto second = rig.state->load();
        // In the row "the older fails first" this also guards the spinner: if the older load's end
        // stopped it, the wait would be over too early and the next line would find no "new".
        QTRY_VERIFY(!rig.state->loading());
        QCOMPARE(rig.ids(), ids);
        QCOMPARE(rig.state->error().value_or(QString()), error);
        // The older one ends as well, and changes nothing.
        QVERIFY(OrvyTest::runTask(std::move(first)).succeeded());
        // A load whose request failed still ends as a task that succeeded. The failure is kept in
        // error(), not in the task, and an outdated load ends the same way.
        QVERIFY(OrvyTest::runTask(std::move(second)).succeeded());
        QVERIFY(!rig.state->loading());
        QCOMPARE(rig.ids(), ids);
        QCOMPARE(rig.state->error().value_or(QString()), error);
    }

    void launchShowsTheReply_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("message");

        QTest::newRow("started") << 200 << "已启动模型：A";
        // An empty message still makes a notice: the optional holds an empty string, which is not
        // the same as holding nothing.
        QTest::newRow("empty message") << 200 << "";
        // A refusal takes the same path as a success: the message in the reply's body becomes the
        // notice.
        QTest::newRow("refused") << 503 << "没有可用的显示";
    }
    void launchShowsTheReply()
    {
        QFETCH(int, status);
        QFETCH(QString, message);

        Rig rig;
        rig.loadList({ "a" });
        rig.backend.server.on("POST", "/api/models/a/launch",
                              ScriptedReply::json(QJsonObject { { "message", message } }, status));
        // A notice from before is taken away first, so the new one visibly replaces it.
        rig.backend.server.on("POST", "/api/shell/open-folder", failing(404, "earlier notice"));
        OrvyTest::runTask(rig.state->openFolder("a"));
        QCOMPARE(rig.state->notice(), std::optional<QString>("earlier notice"));

        // Keeps the notice as it stood at each change. The expected pair, nothing and then the
        // message, also proves that a launch announces itself exactly twice.
        QList<std::optional<QString>> seen;
        connect(rig.state.get(), &HomeState::changed, this, [&] { seen << rig.state->notice(); });
        OrvyTest::runTask(rig.state->launch("a"));
        QCOMPARE(seen, (QList<std::optional<QString>> { std::nullopt, message }));
        QCOMPARE(rig.backend.requestsTo("POST", "/api/models/a/launch"), 1);
    }

    void heroLaunchStartsTheFirstModel()
    {
        Rig rig;
        rig.loadList({ "first", "second" });
        rig.backend.server.on("POST", "/api/models/first/launch",
                              ScriptedReply::json(QJsonObject { { "message", "ok" } }));
        // No id is passed: the state takes the first entry of the loaded list, so the request has
        // to go to "first" and not to "second".
        OrvyTest::runTask(rig.state->launchFirst());
        QCOMPARE(rig.backend.requestsTo("POST", "/api/models/first/launch"), 1);
        QCOMPARE(rig.state->notice(), std::optional<QString>("ok"));
    }

    void openFolderSendsTheDirectoryAndShowsOnlyFailures()
    {
        Rig rig;
        rig.loadList({ "a" });
        rig.backend.server.on("POST", "/api/shell/open-folder",
                              ScriptedReply::json(QJsonObject { { "message", "已打开文件夹" } }));
        OrvyTest::runTask(rig.state->openFolder("a"));
        // The reply has a message, yet none is shown: the folder opening is answer enough.
        QVERIFY(!rig.state->notice());
        const auto &sent = rig.backend.server.requests().last();
        // The request carries the folder's path, "/models/a", not the bare id that was passed in.
        QCOMPARE(QJsonDocument::fromJson(sent.body).object().value("path").toString(),
                 QString("/models/a"));

        rig.backend.server.on("POST", "/api/shell/open-folder",
                              failing(403, "只能打开模型或数据目录中的文件夹"));
        OrvyTest::runTask(rig.state->openFolder("a"));
        QCOMPARE(rig.state->notice(), std::optional<QString>("只能打开模型或数据目录中的文件夹"));
    }

    void deleteAsksThenDeletesAndReloads()
    {
        Rig rig;
        rig.loadList({ "a", "b" });
        rig.backend.server.on("DELETE", "/api/models/a",
                              ScriptedReply::json(QJsonObject { { "message", "gone" } }));
        // Scripted before the deletion, because the reload follows within the same task. With the
        // old list still in place, "a" would come straight back.
        rig.backend.server.on("GET", "/api/models", ScriptedReply::json(modelList({ "b" })));
        // The ids are checked below without waiting, so this task has to cover the whole chain:
        // the question, the deletion and the reload.
        OrvyTest::runTask(rig.state->deleteModel("a"));

        QCOMPARE(rig.prompt.questions.size(), 1);
        const auto &question = rig.prompt.questions.first();
        QCOMPARE(question.title, T("common.confirmTitle"));
        // The question names the model as the user knows it, by its name "A"; the request below
        // uses the id "a".
        QCOMPARE(question.text, T("home.deleteConfirm", { "A" }));
        QCOMPARE(question.cancelText, T("common.cancel"));
        QCOMPARE(question.confirmText, T("common.delete"));
        // Deleting cannot be undone: the question says so in the danger colour.
        QVERIFY(question.destructive);
        QCOMPARE(rig.backend.requestsTo("DELETE", "/api/models/a"), 1);
        QCOMPARE(rig.ids(), QStringList { "b" });
        // No success message: the model simply goes.
        QVERIFY(!rig.state->notice());
    }

    void deleteCancelledSendsNothing()
    {
        Rig rig;
        rig.loadList({ "a" });
        rig.prompt.answer = false;
        // Forgets the request made by loadList(), so that an empty record afterwards means neither
        // a deletion nor a reload was sent.
        rig.backend.server.clearRequests();
        OrvyTest::runTask(rig.state->deleteModel("a"));
        QCOMPARE(rig.prompt.questions.size(), 1);
        QVERIFY(rig.backend.server.requests().isEmpty());
        QCOMPARE(rig.ids(), QStringList { "a" });
    }

    void deleteFailureShowsANoticeAndDoesNotReload()
    {
        Rig rig;
        rig.loadList({ "a" });
        rig.backend.server.on("DELETE", "/api/models/a", failing(500, "无法删除模型文件夹"));
        OrvyTest::runTask(rig.state->deleteModel("a"));
        QCOMPARE(rig.state->notice(), std::optional<QString>("无法删除模型文件夹"));
        // The one request is that of loadList(). A reload after the failed deletion would make it
        // two.
        QCOMPARE(rig.backend.requestsTo("GET", "/api/models"), 1);
        QCOMPARE(rig.ids(), QStringList { "a" });
    }

    // A failed start says what to do next where there is something to do.
    void aFailedStartOffersTheNextStep_data()
    {
        QTest::addColumn<int>("status"); // 0: nobody listening
        // The expected NextStep as an int, for the same reason as the body in load_data().
        QTest::addColumn<int>("step");

        QTest::newRow("entry page missing") << 409 << int(NextStep::Reinstall);
        QTest::newRow("model gone") << 404 << int(NextStep::OpenDownloadPage);
        QTest::newRow("window did not start") << 500 << int(NextStep::Retry);
        // A failure without a step: the user is told, but no button is offered.
        QTest::newRow("no display") << 503 << int(NextStep::None);
        QTest::newRow("started") << 200 << int(NextStep::None);
    }
    void aFailedStartOffersTheNextStep()
    {
        QFETCH(int, status);
        QFETCH(int, step);
        Rig rig;
        rig.loadList({ "a" });
        // The message is the same in all rows, so the step can only come from the status.
        rig.backend.server.on("POST", "/api/models/a/launch",
                              ScriptedReply::json(QJsonObject { { "message", "m" } }, status));
        OrvyTest::runTask(rig.state->launch("a"));
        // "no display" and "started" both offer no step; this flag is what tells the failure from
        // the success.
        QCOMPARE(rig.state->noticeIsFailure(), status != 200);
        QCOMPARE(int(rig.state->noticeNextStep()), step);
    }

    void retryStartsTheSameAgain()
    {
        Rig rig;
        rig.loadList({ "a" });
        rig.backend.server.on("POST", "/api/models/a/launch", failing(500, "无法启动模型窗口"));
        // Presents on a given screen instead of a plain launch, so that the retry has something to
        // remember besides the model's id.
        OrvyTest::runTask(rig.state->present("a", QStringLiteral("screen-0")));
        QCOMPARE(rig.state->noticeNextStep(), NextStep::Retry);
        rig.backend.server.on("POST", "/api/models/a/launch",
                              ScriptedReply::json(QJsonObject { { "message", "已启动模型：A" } }));
        // Repeats what the notice was about. No id or screen is passed, so the state must have
        // kept both from the failed attempt.
        OrvyTest::runTask(rig.state->takeNextStep());
        QCOMPARE(rig.state->notice(), std::optional<QString>("已启动模型：A"));
        QVERIFY(!rig.state->noticeIsFailure());
        // Both asked to present, on the one screen there is.
        const QString only = QGuiApplication::primaryScreen()->name();
        // Counts the requests that were checked; without it the loop would also pass if none had
        // matched.
        int presented = 0;
        for (const auto &request : rig.backend.server.requests()) {
            if (request.path == "/api/models/a/launch") {
                // The request names the screen by the name Qt gives it, not by the "screen-0"
                // passed to present().
                QCOMPARE(QJsonDocument::fromJson(request.body).object().value("presentOn"),
                         QJsonValue(only));
                ++presented;
            }
        }
        QCOMPARE(presented, 2);
    }

    void reinstallDownloadsFromTheSourceThatOffersIt()
    {
        Rig rig;
        rig.loadList({ "a" });
        rig.backend.server.on("POST", "/api/models/a/launch", failing(409, "模型缺少入口页面"));
        // Three kinds of source: one switched off, one switched on that lacks the model, and one
        // switched on that has it. Only the last is a right answer, and it stands last, so taking
        // the first enabled source would fail.
        rig.backend.server.on(
            "GET", "/api/sources",
            ScriptedReply::json(QJsonArray {
                QJsonObject { { "id", "off" }, { "name", "Off" }, { "enabled", false } },
                QJsonObject { { "id", "other" }, { "name", "Other" }, { "enabled", true } },
                QJsonObject { { "id", "samples" }, { "name", "Samples" }, { "enabled", true } } }));
        rig.backend.server.on(
            "GET", "/api/remote/models", [](const OrvyTest::ScriptedRequest &request) {
                // Answers by the source asked for: "samples" lists model "a", and any other source
                // gets an empty list.
                const bool offers = request.query.contains("sourceId=samples");
                return ScriptedReply::json(QJsonObject {
                    { "models",
                      offers ? QJsonArray { QJsonObject { { "id", "a" }, { "name", "A" } } }
                             : QJsonArray {} } });
            });
        rig.backend.server.on("POST", "/api/download",
                              ScriptedReply::json(QJsonObject { { "id", "job-1" } }));
        OrvyTest::runTask(rig.state->launch("a"));
        QCOMPARE(rig.state->noticeNextStep(), NextStep::Reinstall);
        OrvyTest::runTask(rig.state->takeNextStep());

        QCOMPARE(rig.backend.requestsTo("POST", "/api/download"), 1);
        // The download is the last request made: starting it is followed by no reload, as the
        // model is not there yet.
        const auto &sent = rig.backend.server.requests().last();
        QCOMPARE(QJsonDocument::fromJson(sent.body).object(),
                 (QJsonObject { { "sourceId", "samples" }, { "modelId", "a" } }));
        // The offer has been taken up, so the failure gives way to a plain notice that names the
        // model by its name.
        QCOMPARE(rig.state->notice(), std::optional<QString>(T("notice.reinstalling", { "A" })));
        QVERIFY(!rig.state->noticeIsFailure());

        // Offered nowhere: the page says so and points to the download page.
        rig.backend.server.on("GET", "/api/remote/models",
                              ScriptedReply::json(QJsonObject { { "models", QJsonArray {} } }));
        // Called directly this time, without a failed launch before it. The sources are still
        // scripted as above; only what they offer has changed.
        OrvyTest::runTask(rig.state->reinstall("a"));
        QVERIFY(rig.state->noticeIsFailure());
        QCOMPARE(rig.state->noticeNextStep(), NextStep::OpenDownloadPage);
        // Here the step is a change of page through the controller, so it can be read from
        // pageIndex() afterwards.
        OrvyTest::runTask(rig.state->takeNextStep());
        QCOMPARE(rig.backend.controller->pageIndex(), HomeState::kDownloadPage);
    }

    void aNoticeStaysThroughReloads()
    {
        Rig rig;
        rig.loadList({ "a" });
        rig.backend.server.on("POST", "/api/models/a/launch", failing(409, "模型缺少入口页面"));
        OrvyTest::runTask(rig.state->launch("a"));
        // A reload may come at any moment, for instance when the library changes. If it cleared
        // the notice, the user could lose the message and its next step before reading them.
        OrvyTest::runTask(rig.state->load());
        QCOMPARE(rig.state->notice(), std::optional<QString>("模型缺少入口页面"));
    }

    void theRevisionReloadsAndNothingElseDoes()
    {
        Rig rig;
        rig.backend.server.on("GET", "/api/models", ScriptedReply::json(modelList({ "a" })));
        rig.backend.controller->modelsChanged(); // before the page opens: not ours
        rig.state->open();
        // The change made before opening raised the controller's count to 1. open() takes that as
        // already seen, so it leads to one load and not to two.
        QCOMPARE(rig.state->seenRevision(), 1);
        QTRY_VERIFY(!rig.state->loading());
        QCOMPARE(rig.backend.requestsTo("GET", "/api/models"), 1);

        // Another change of the controller does not concern the page.
        rig.backend.controller->goTo(4);
        // The same changed page index reaches the state as news from the controller; comparing the
        // revision is what keeps it from loading again.
        QCOMPARE(rig.backend.requestsTo("GET", "/api/models"), 1);
        // Catches a load that has begun but whose request has not yet reached the server, which
        // the count above would miss.
        QVERIFY(!rig.state->loading());

        rig.backend.server.on("GET", "/api/models", ScriptedReply::json(modelList({ "a", "b" })));
        rig.backend.controller->modelsChanged();
        // Both checks come right after the change, without running the event loop: the state notes
        // the revision and starts loading within the call.
        QCOMPARE(rig.state->seenRevision(), 2);
        QVERIFY(rig.state->loading());
        QTRY_COMPARE(rig.ids(), (QStringList { "a", "b" }));
        QCOMPARE(rig.backend.requestsTo("GET", "/api/models"), 2);
    }

    // Whoever changed the library (a download the download page never saw, a
    // program using the API), the list follows the backend's revision when
    // the page comes on show. (While it stays on show, the shell controller
    // hears of each change; the page itself asks nothing.)
    void theLibraryIsCheckedOnShow()
    {
        Rig rig;
        rig.scriptLibrary(4, { "a" });
        rig.state->open();
        QTRY_VERIFY(!rig.state->loading());
        // Opening reads the revision along with the list, so a later check has something to
        // compare with.
        QCOMPARE(rig.state->shownLibraryRevision(), std::optional<int>(4));

        // On show: checked at once (the same revision: nothing to load).
        rig.state->pageShown();
        // One request came from opening and the second from this check. The revision is still 4,
        // so the list is not asked for again.
        QTRY_COMPARE(rig.backend.requestsTo("GET", "/api/models/revision"), 2);
        QCOMPARE(rig.backend.requestsTo("GET", "/api/models"), 1);

        // Changed while out of sight: back on show the news is read at once.
        rig.scriptLibrary(6, { "a", "b", "c" });
        rig.state->pageShown();
        // The check finds 6 where 4 was shown and starts a load, which brings both the new list
        // and the new revision.
        QTRY_COMPARE(rig.ids(), (QStringList { "a", "b", "c" }));
        QCOMPARE(rig.state->shownLibraryRevision(), std::optional<int>(6));
        // Two different counts: this one follows the controller's modelsChanged(), which was not
        // called here, while shownLibraryRevision() follows the backend.
        QCOMPARE(rig.state->seenRevision(), 0);

        // A failed check changes nothing.
        rig.backend.server.on("GET", "/api/models/revision", failing(503, "busy"));
        rig.state->pageShown();
        // Opening asked once and the first check once; the second check asked once and the reload
        // it caused once more; this failed check makes the fifth.
        QTRY_COMPARE(rig.backend.requestsTo("GET", "/api/models/revision"), 5);
        QCOMPARE(rig.ids(), (QStringList { "a", "b", "c" }));
        QVERIFY(!rig.state->error());
    }

    void heroFiguresFollowTheControllerSettings()
    {
        Rig rig;
        // Before the settings arrive both figures are 0, so the hero card has something to show
        // from the start.
        QCOMPARE(rig.state->enabledSourceCount(), 0);
        QCOMPARE(rig.state->memoryBudgetMb(), 0);
        const QJsonArray sources { QJsonObject { { "id", "samples" }, { "enabled", true } },
                                   QJsonObject { { "id", "web" }, { "enabled", false } },
                                   QJsonObject { { "id", "mirror" }, { "enabled", true } } };
        rig.backend.server.on("GET", "/api/settings",
                              ScriptedReply::json(QJsonObject { { "sources", sources },
                                                                { "memoryBudgetMb", 3072 } }));
        OrvyTest::runTask(rig.backend.controller->reloadSettings());
        // "samples" and "mirror" are switched on and "web" is off: 2 of the 3 count. Nothing was
        // called on the state itself; it reads the controller's settings.
        QCOMPARE(rig.state->enabledSourceCount(), 2);
        QCOMPARE(rig.state->memoryBudgetMb(), 3072);
    }

    void aClosedPageTakesNoOutcome()
    {
        Rig rig;
        rig.loadList({ "a" });
        ScriptedReply slow = ScriptedReply::json(modelList({ "b" }));
        // The delay keeps both requests unanswered while the state is destroyed; a quick reply
        // might be over before that.
        slow.delay = 100ms;
        rig.backend.server.on("GET", "/api/models", slow);
        ScriptedReply slowLaunch = ScriptedReply::json(QJsonObject { { "message", "late" } });
        slowLaunch.delay = 100ms;
        rig.backend.server.on("POST", "/api/models/a/launch", slowLaunch);

        // The test holds both tasks, so they outlive the state and can still be waited for after
        // it is gone.
        auto loading = rig.state->load();
        auto launching = rig.state->launch("a");
        QPointer<HomeState> watched(rig.state.get());
        rig.state.reset(); // the page closes
        // Both requests still end; nothing may touch the state that is gone.
        QTRY_COMPARE(rig.backend.requestsTo("POST", "/api/models/a/launch"), 1);
        // Both tasks must end normally, not hang or fail, because whoever waits for them would
        // otherwise be left without an answer.
        QVERIFY(OrvyTest::runTask(std::move(loading)).succeeded());
        QVERIFY(OrvyTest::runTask(std::move(launching)).succeeded());
        QVERIFY(!watched);
    }
};

// A GUI application: presenting asks which screens there are.
QTEST_MAIN(TestHomeState)
#include "test_home_state.moc"
