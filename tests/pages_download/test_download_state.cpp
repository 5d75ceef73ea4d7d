// The download page's state against a scripted backend: which source is
// selected, what each operation asks and shows, the job poll's rhythm with a
// timer the test fires itself, and when the model library is told to reload.
#include "download_fixture.h"

#include "core/i18n.h"
#include "core/pages/download_state.h"
#include "support/fake_one_shot_timer.h"
#include "support/task_runner.h"

#include <QElapsedTimer>
#include <QJsonDocument>
#include <QSignalSpy>
#include <QUrlQuery>
#include <QtTest>

using namespace orvy;
using namespace std::chrono_literals;
using DownloadTest::indexJson;
using DownloadTest::jobJson;
using DownloadTest::sourceJson;
using HomeTest::failing;
using OrvyTest::ScriptedReply;
using OrvyTest::ScriptedRequest;

namespace {

// A state on the scripted backend whose poll timer the test fires.
struct Rig
{
    // The state owns the fake timer, but the fake writes to the record held by this Rig, so a test
    // can still read the pauses and the pending shot after the state is gone.
    Rig()
    {
        state = std::make_unique<DownloadState>(backend.controller.get(),
                                                std::make_unique<FakeOneShotTimer>(&timer));
    }

    // Shorthand for scripting replies. The Rig holds the server inside backend, so each test has
    // its own replies and its own request log.
    OrvyTest::ScriptedHttpServer &server() { return backend.server; }
    // A count kept by the controller, not by the state. Tests compare it with 0 and 1 to see how
    // often the library was told to reload, also after the state has been destroyed.
    int revision() const { return backend.controller->modelsRevision(); }

    // Fires the pending poll and waits until its pass has armed the next one.
    bool firePoll()
    {
        // If the fake reports that it could not fire, there is no pass to wait for, so the helper
        // fails at once instead of running into the timeout below.
        if (!FakeOneShotTimer::fire(timer))
            return false;
        // A pass that reads the jobs arms its successor only after the answer is in, so the event
        // loop has to run here. For a hidden page, which arms without reading, the tests call
        // fire() directly.
        return QTest::qWaitFor([this] { return bool(timer.pending); });
    }

    QList<ScriptedRequest> requestsTo(const QByteArray &method, const QByteArray &path) const
    {
        // The path is compared without the query, which ScriptedRequest keeps apart. One call
        // therefore finds the model reads of all sources, and queryValue() then tells them apart.
        QList<ScriptedRequest> out;
        for (const ScriptedRequest &request : backend.server.requests()) {
            if (request.method == method && request.path == path)
                out << request;
        }
        return out;
    }

    QStringList modelIds() const
    {
        // Keeps the order of the model list, so a comparison checks the order as well as the ids.
        QStringList out;
        for (const RemoteModelInfo &model : state->models())
            out << model.id;
        return out;
    }

    // The order of these three members matters. They are destroyed from the last to the first, so
    // the state goes while the controller and the timer record it points to still exist.
    HomeTest::Backend backend;
    FakeOneShotTimer::Record timer;
    std::unique_ptr<DownloadState> state;
};

QString queryValue(const ScriptedRequest &request, const QString &key)
{
    // An absent key and a key with an empty value both give an empty string here. Where that
    // difference counts, use queryHas() as well.
    return QUrlQuery(QString::fromUtf8(request.query)).queryItemValue(key);
}

bool queryHas(const ScriptedRequest &request, const QString &key)
{
    return QUrlQuery(QString::fromUtf8(request.query)).hasQueryItem(key);
}

} // namespace

// Each test builds its own Rig, so nothing carries over but the language, which init() resets.
// runTask() drives a task to its end, and succeeded() speaks of the task alone: a load whose read
// got a 503 still succeeds, with the failure found in error(). Checks made right after a call,
// without running the event loop, pin down what the state does before its first wait.
class TestDownloadState : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init() { I18n::setLanguage(QStringLiteral("zh-CN")); }

    void startsLoadingWithNothing()
    {
        // No load is started. Loading is the state's initial condition, so the page opens on the
        // spinner and not on an empty card.
        Rig rig;
        QVERIFY(rig.state->loading());
        QVERIFY(rig.state->sources().isEmpty());
        QVERIFY(!rig.state->remoteIndex());
        QVERIFY(rig.state->jobs().isEmpty());
        // Here no selection exists at all. That differs from the empty text, which is the
        // selection once a load has found no sources.
        QVERIFY(!rig.state->selectedSourceId());
        QVERIFY(!rig.state->error());
        QVERIFY(rig.state->isVisible());
        QVERIFY(!rig.state->hadActiveJobs());
        QVERIFY(!rig.state->subtitle());
        QCOMPARE(rig.state->body(), PageBody::Loading);
    }

    void selection_data()
    {
        QTest::addColumn<QJsonArray>("sources");
        QTest::addColumn<QString>("selected");

        // The enabled flag decides before the position: a comes first but is off, so b is chosen,
        // and c is too late although it is enabled.
        QTest::newRow("first enabled")
            << QJsonArray { sourceJson("a", false), sourceJson("b", true), sourceJson("c", true) }
            << "b";
        QTest::newRow("all disabled: the first")
            << QJsonArray { sourceJson("a", false), sourceJson("b", false) } << "a";
        QTest::newRow("no sources: the empty text") << QJsonArray {} << "";
    }
    void selection()
    {
        QFETCH(QJsonArray, sources);
        QFETCH(QString, selected);
        Rig rig;
        DownloadTest::scriptCatalogue(rig.server());
        // A later script for the same method and path takes the place of the earlier one. The
        // tests rely on this to change the backend's answer halfway through.
        rig.server().on("GET", "/api/sources", ScriptedReply::json(sources));
        // On the first load the models are requested together with the sources, before a selection
        // can exist, which is why that request must leave sourceId out.
        QVERIFY(OrvyTest::runTask(rig.state->load()).succeeded());
        QVERIFY(rig.state->selectedSourceId().has_value());
        QCOMPARE(*rig.state->selectedSourceId(), selected);
        QCOMPARE(rig.state->sources().size(), sources.size());
        // The first read carries no source; a later one carries the selection,
        // the empty text included.
        QVERIFY(!queryHas(rig.requestsTo("GET", "/api/remote/models").first(), "sourceId"));
        QVERIFY(OrvyTest::runTask(rig.state->load()).succeeded());
        const ScriptedRequest second = rig.requestsTo("GET", "/api/remote/models").last();
        // Presence is checked apart from the value: in the row without sources the expected value
        // is the empty text, which queryValue() would also return for a missing key.
        QVERIFY(queryHas(second, "sourceId"));
        QCOMPARE(queryValue(second, "sourceId"), selected);
        QCOMPARE(queryValue(second, "force"), QString("false"));

        QVERIFY(OrvyTest::runTask(rig.state->download("m1")).succeeded());
        const auto started = rig.requestsTo("POST", "/api/download");
        QCOMPARE(started.size(), 1);
        const QJsonObject body = QJsonDocument::fromJson(started.first().body).object();
        // The fallback "absent" separates a missing sourceId from an empty one. Without it the row
        // with no sources would pass even if the field were never sent.
        QCOMPARE(body.value("sourceId").toString("absent"), selected);
        QCOMPARE(body.value("modelId").toString(), QString("m1"));
    }

    void aVanishedSelectionStays()
    {
        Rig rig;
        DownloadTest::scriptCatalogue(rig.server());
        rig.server().on(
            "GET", "/api/sources",
            ScriptedReply::json(QJsonArray { sourceJson("a", true), sourceJson("b", true) }));
        QVERIFY(OrvyTest::runTask(rig.state->load()).succeeded());
        // The pick moves away from a, the source a load chooses by itself, so the checks below can
        // tell a kept selection from a freshly made one.
        QVERIFY(OrvyTest::runTask(rig.state->selectSource("b")).succeeded());
        QCOMPARE(rig.state->selectedSourceId(), std::optional<QString>("b"));

        rig.server().on("GET", "/api/sources",
                        ScriptedReply::json(QJsonArray { sourceJson("a", true) }));
        QVERIFY(OrvyTest::runTask(rig.state->load()).succeeded());
        // A reload does not replace a selection that the list no longer contains: sources() holds
        // a alone while b stays selected and its models are still requested. Only
        // forgetRemovedSource() gives the selection up.
        QCOMPARE(rig.state->selectedSourceId(), std::optional<QString>("b"));
        QCOMPARE(rig.state->sources().size(), 1);
        QCOMPARE(queryValue(rig.requestsTo("GET", "/api/remote/models").last(), "sourceId"),
                 QString("b"));
        QCOMPARE(rig.state->body(), PageBody::Content);
    }

    void theThreeReadsAreSentTogether()
    {
        Rig rig;
        DownloadTest::scriptCatalogue(rig.server());
        // Every reply is held back long enough that a load waiting for one
        // before sending the next would have stored the sources first.
        auto slow = [](const QJsonValue &value) {
            ScriptedReply reply = ScriptedReply::json(value);
            reply.delay = 1500ms;
            return reply;
        };
        rig.server().on("GET", "/api/sources", slow(QJsonArray { sourceJson("a", true) }));
        rig.server().on("GET", "/api/remote/models", slow(indexJson({ "m1" })));
        rig.server().on("GET", "/api/download/jobs",
                        slow(QJsonArray { jobJson("j1", "m1", "Downloading", true, 0.5) }));
        QStringList arrivedBeforeAnyReply;
        // The path is noted only while neither sources nor jobs are stored. If the load sent its
        // reads one after another, the later paths would arrive with sources already in and the
        // list would never reach three.
        connect(&rig.server(), &OrvyTest::ScriptedHttpServer::requestReceived, this,
                [&](const ScriptedRequest &request) {
                    if (rig.state->sources().isEmpty() && rig.state->jobs().isEmpty())
                        arrivedBeforeAnyReply << QString::fromUtf8(request.path);
                });
        QSignalSpy changes(rig.state.get(), &DownloadState::changed);
        auto loading = rig.state->load();
        // No event loop has run since load() was called, so this single signal must come from the
        // part of the load that runs before its first wait.
        QCOMPARE(changes.count(), 1); // the spinner, at once
        QTRY_COMPARE(arrivedBeforeAnyReply.size(), 3);
        // The order in which the three requests reach the server is not part of the rule, so the
        // paths are sorted before they are compared.
        arrivedBeforeAnyReply.sort();
        QCOMPARE(arrivedBeforeAnyReply,
                 (QStringList { "/api/download/jobs", "/api/remote/models", "/api/sources" }));
        // The replies come after 1.5 seconds, well inside the five seconds QTRY_VERIFY waits by
        // default. Raising the delay needs an eye on that limit.
        QTRY_VERIFY(!rig.state->loading());
        QCOMPARE(rig.modelIds(), QStringList { "m1" });
        QCOMPARE(rig.state->jobs().size(), 1);
        QVERIFY(rig.state->hadActiveJobs());
    }

    void sourcesShowBeforeTheModels()
    {
        Rig rig;
        DownloadTest::scriptCatalogue(rig.server());
        ScriptedReply models = ScriptedReply::json(indexJson({ "m1" }));
        // Only the models are late. This leaves a stretch in which the sources have been answered
        // and the load is still running, the moment the connected lambda looks for.
        models.delay = 300ms;
        rig.server().on("GET", "/api/remote/models", models);
        bool sourcesWhileLoading = false;
        connect(rig.state.get(), &DownloadState::changed, this, [&] {
            if (rig.state->loading() && !rig.state->sources().isEmpty())
                sourcesWhileLoading = rig.state->selectedSourceId() == u"a";
        });
        QVERIFY(OrvyTest::runTask(rig.state->load()).succeeded());
        QVERIFY(sourcesWhileLoading);
    }

    void subtitle_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<bool>("fromCache");
        QTest::addColumn<QString>("subtitle");

        QTest::newRow("zh, cached") << "zh-CN" << true << "共 3 个模型 · 来自本地缓存";
        QTest::newRow("zh, fresh") << "zh-CN" << false << "共 3 个模型";
        QTest::newRow("en, cached") << "en" << true << "3 models · from local cache";
    }
    void subtitle()
    {
        QFETCH(QString, language);
        QFETCH(bool, fromCache);
        QFETCH(QString, subtitle);
        Rig rig;
        DownloadTest::scriptCatalogue(rig.server());
        rig.server().on("GET", "/api/remote/models",
                        ScriptedReply::json(indexJson({ "x", "y", "z" }, fromCache)));
        QVERIFY(OrvyTest::runTask(rig.state->load()).succeeded());
        // The language is switched only after the load, so the subtitle has to be put together
        // when asked for. A text stored at load time would still be Chinese in the English row.
        I18n::setLanguage(language);
        QCOMPARE(rig.state->subtitle(), std::optional<QString>(subtitle));
    }

    void anEmptyIndexShowsTheEmptyCard()
    {
        Rig rig;
        DownloadTest::scriptCatalogue(rig.server());
        // An object without a models array counts as an index with no models, not as a failed
        // read. The page therefore shows the empty card, and the subtitle exists and says zero,
        // whereas before a load there is none.
        rig.server().on("GET", "/api/remote/models", ScriptedReply::json(QJsonObject {}));
        QVERIFY(OrvyTest::runTask(rig.state->load()).succeeded());
        QCOMPARE(rig.state->body(), PageBody::Empty);
        QCOMPARE(rig.state->subtitle(), std::optional<QString>("共 0 个模型"));
    }

    void aFailedReadShowsTheErrorAndKeepsWhatArrived_data()
    {
        QTest::addColumn<QByteArray>("failingPath");
        QTest::addColumn<bool>("sourcesStored");

        // Sources are stored as soon as they arrive, so they are missing only when their own read
        // fails. In the other two rows they stay although the load as a whole ended in an error.
        QTest::newRow("sources") << QByteArray("/api/sources") << false;
        QTest::newRow("models") << QByteArray("/api/remote/models") << true;
        QTest::newRow("jobs") << QByteArray("/api/download/jobs") << true;
    }
    void aFailedReadShowsTheErrorAndKeepsWhatArrived()
    {
        QFETCH(QByteArray, failingPath);
        QFETCH(bool, sourcesStored);
        Rig rig;
        DownloadTest::scriptCatalogue(rig.server());
        rig.server().on("GET", failingPath, failing(503, "源不可用"));
        QVERIFY(OrvyTest::runTask(rig.state->load()).succeeded());
        QVERIFY(!rig.state->loading());
        QCOMPARE(rig.state->error(), std::optional<QString>("源不可用"));
        QCOMPARE(rig.state->body(), PageBody::Error);
        QCOMPARE(rig.state->sources().isEmpty(), !sourcesStored);
        // The index stays unset in the jobs row as well, where the models read itself is answered.
        // One failed read is enough to keep the models out.
        QVERIFY(!rig.state->remoteIndex());

        // The retry button loads again; the error goes as it starts.
        DownloadTest::scriptCatalogue(rig.server());
        // The catalogue was scripted again first, which puts a good answer over the failing one,
        // so this load can succeed.
        QVERIFY(OrvyTest::runTask(rig.state->load()).succeeded());
        QVERIFY(!rig.state->error());
        QCOMPARE(rig.state->body(), PageBody::Content);
        QCOMPARE(rig.modelIds(), (QStringList { "m1", "m2" }));
    }

    void aFailedDownloadShowsTheErrorAndRetryBringsTheListBack()
    {
        Rig rig;
        DownloadTest::scriptCatalogue(rig.server());
        QVERIFY(OrvyTest::runTask(rig.state->load()).succeeded());
        rig.server().on("POST", "/api/download", failing(409, "模型正在下载"));
        // The load above has already read the jobs once. Clearing the log makes the count of zero
        // below speak of the download alone.
        rig.server().clearRequests();
        QVERIFY(OrvyTest::runTask(rig.state->download("m1")).succeeded());
        QCOMPARE(rig.state->error(), std::optional<QString>("模型正在下载"));
        // The models are already loaded, yet the error takes precedence over them in body(). A new
        // load is what brings the list back.
        QCOMPARE(rig.state->body(), PageBody::Error);
        QVERIFY(!rig.state->loading());
        // A refused start re-reads nothing.
        QCOMPARE(rig.requestsTo("GET", "/api/download/jobs").size(), 0);

        QVERIFY(OrvyTest::runTask(rig.state->load()).succeeded());
        QCOMPARE(rig.state->body(), PageBody::Content);
        QCOMPARE(rig.modelIds(), (QStringList { "m1", "m2" }));
    }

    void aStartedDownloadShowsInItsRow()
    {
        Rig rig;
        DownloadTest::scriptCatalogue(rig.server());
        QVERIFY(OrvyTest::runTask(rig.state->load()).succeeded());
        rig.server().on("POST", "/api/download",
                        ScriptedReply::json(jobJson("j1", "m1", "Queued", true)));
        rig.server().on("GET", "/api/download/jobs",
                        ScriptedReply::json(QJsonArray { jobJson("j9", "m2", "Completed", false),
                                                         jobJson("j1", "m1", "Queued", true) }));
        // After the accepted start the job list is read again, so jobs() holds both entries of the
        // scripted list and not just the job returned by the POST.
        QVERIFY(OrvyTest::runTask(rig.state->download("m1")).succeeded());
        QCOMPARE(rig.state->jobs().size(), 2);
        QCOMPARE(rig.state->activeJobFor("m1")->id, QString("j1"));
        // m2 does have a job in the list, j9, but it is completed. Only an active job counts for a
        // model's row.
        QVERIFY(!rig.state->activeJobFor("m2"));
        QVERIFY(!rig.state->error());
    }

    void theFirstActiveJobOfAModelCounts()
    {
        Rig rig;
        DownloadTest::scriptCatalogue(rig.server());
        rig.server().on(
            "GET", "/api/download/jobs",
            ScriptedReply::json(QJsonArray {
                jobJson("old", "m1", "Failed", false), jobJson("first", "m1", "Downloading", true),
                jobJson("second", "m1", "Queued", true), jobJson("other", "M1", "Queued", true) }));
        QVERIFY(OrvyTest::runTask(rig.state->load()).succeeded());
        // The walk for m1 skips old, which is not active, and stops at first, so second is never
        // reached. The id is compared with case: M1 is another model and finds other.
        QCOMPARE(rig.state->activeJobFor("m1")->id, QString("first"));
        QCOMPARE(rig.state->activeJobFor("M1")->id, QString("other"));
        QVERIFY(!rig.state->activeJobFor("m2"));
    }

    // A copy of an installed model into a folder runs beside the downloads,
    // but it is not that model being fetched from the source shown.
    void aCopyIntoAFolderIsNotADownload()
    {
        Rig rig;
        DownloadTest::scriptCatalogue(rig.server());
        // The job is active and names m2, so its kind is the one thing that keeps activeJobFor()
        // from returning it.
        QJsonObject copy = jobJson("e1", "m2", "Exporting", true);
        copy["kind"] = "export";
        rig.server().on("GET", "/api/download/jobs", ScriptedReply::json(QJsonArray { copy }));
        QVERIFY(OrvyTest::runTask(rig.state->load()).succeeded());
        QCOMPARE(rig.state->jobs().size(), 1);
        QCOMPARE(rig.state->jobs().first().kind, QString("export"));
        QVERIFY(!rig.state->activeJobFor("m2"));
    }

    // What the rest of the page changed: an added source is selected and its
    // models read, a removed selection gives way to the first enabled source,
    // and jobs started elsewhere are listed at once and followed closely.
    void followsWhatTheRestOfThePageChanged()
    {
        Rig rig;
        DownloadTest::scriptCatalogue(rig.server());
        QVERIFY(OrvyTest::runTask(rig.state->load()).succeeded());
        rig.server().on(
            "GET", "/api/sources",
            ScriptedReply::json(QJsonArray { sourceJson("a", true), sourceJson("usb", true) }));
        rig.server().clearRequests();
        // Adding reads the sources again, selects the new id and then asks for its models. The log
        // was cleared just before, so first() below is the request made by this call.
        QVERIFY(OrvyTest::runTask(rig.state->showAddedSource("usb")).succeeded());
        QCOMPARE(rig.state->selectedSourceId(), std::optional<QString>("usb"));
        QCOMPARE(rig.state->sources().size(), 2);
        QCOMPARE(queryValue(rig.requestsTo("GET", "/api/remote/models").first(), "sourceId"),
                 QString("usb"));

        rig.server().on("GET", "/api/sources",
                        ScriptedReply::json(QJsonArray { sourceJson("a", true) }));
        // Here the selection may change, unlike after a plain reload: the caller says that the
        // source was removed, so the state picks anew among the sources that are left.
        QVERIFY(OrvyTest::runTask(rig.state->forgetRemovedSource("usb")).succeeded());
        QCOMPARE(rig.state->selectedSourceId(), std::optional<QString>("a"));
        // Removing a source that is not selected keeps the selection.
        QVERIFY(OrvyTest::runTask(rig.state->forgetRemovedSource("other")).succeeded());
        QCOMPARE(rig.state->selectedSourceId(), std::optional<QString>("a"));

        const QList<JobInfo> started { JobInfo::fromJson(jobJson("e1", "m1", "Queued", true)) };
        auto following = rig.state->followJobs(started);
        // Checked before the event loop runs: followJobs() must list the jobs and arm the short
        // pause within the call itself. The page was never opened, so this pause comes from
        // followJobs() alone.
        QCOMPARE(rig.state->jobs().size(), 1);
        QVERIFY(rig.state->hadActiveJobs());
        QCOMPARE(rig.timer.pauses.last(), DownloadState::kActivePoll);
        QVERIFY(OrvyTest::runTask(std::move(following)).succeeded());
    }

    // Neither the slow source's failure nor its end touches the list of the
    // source picked after it, and the spinner goes as soon as that list is in.
    void aSlowSourceNeitherOverwritesTheLastPickNorKeepsTheSpinner()
    {
        Rig rig;
        DownloadTest::scriptCatalogue(rig.server());
        QVERIFY(OrvyTest::runTask(rig.state->load()).succeeded());
        // The reply is chosen for each request from its sourceId, so one script serves both picks:
        // slow fails after 400 ms, fast answers without delay.
        rig.server().on("GET", "/api/remote/models", [](const ScriptedRequest &request) {
            const bool slow = queryValue(request, "sourceId") == u"slow";
            ScriptedReply reply = slow ? failing(504, "slow source timed out")
                                       : ScriptedReply::json(indexJson({ "fast1" }));
            if (slow)
                reply.delay = 400ms;
            return reply;
        });
        auto first = rig.state->selectSource("slow");
        // Picked without letting the event loop run in between, so the read for slow is still
        // unanswered when fast becomes the selection.
        auto second = rig.state->selectSource("fast");
        QTRY_COMPARE(rig.modelIds(), QStringList { "fast1" });
        // The read for slow is still open here. The spinner belongs to the last pick, so it must
        // not wait for an earlier read.
        QVERIFY(!rig.state->loading());
        QCOMPARE(rig.state->body(), PageBody::Content);
        // Driving the first task to its end lets the 504 arrive. The checks after it show that a
        // late failure leaves list, error and selection as they were.
        QVERIFY(OrvyTest::runTask(std::move(first)).succeeded());
        QVERIFY(!rig.state->loading());
        QCOMPARE(rig.modelIds(), QStringList { "fast1" });
        QVERIFY(!rig.state->error());
        QCOMPARE(rig.state->selectedSourceId(), std::optional<QString>("fast"));
    }

    // A job that stops while a picked source is still answering reads the
    // models again; that quiet read must not take the pick's place: the pick
    // ends in its own source's list or its own source's error, whatever the
    // quiet read brings.
    void aPickEndsInItsOwnOutcomeWhenAJobStopsMeanwhile_data()
    {
        QTest::addColumn<bool>("pickSucceeds");
        QTest::newRow("the pick answers, the quiet read fails") << true;
        QTest::newRow("the pick fails, the quiet read answers") << false;
    }
    void aPickEndsInItsOwnOutcomeWhenAJobStopsMeanwhile()
    {
        QFETCH(bool, pickSucceeds);
        Rig rig;
        DownloadTest::scriptCatalogue(rig.server());
        rig.server().on(
            "GET", "/api/sources",
            ScriptedReply::json(QJsonArray { sourceJson("a", true), sourceJson("b", true) }));
        rig.server().on(
            "GET", "/api/download/jobs",
            ScriptedReply::json(QJsonArray { jobJson("j1", "m1", "Downloading", true) }));
        QVERIFY(OrvyTest::runTask(rig.state->load()).succeeded());
        QCOMPARE(rig.modelIds(), (QStringList { "m1", "m2" }));

        // Counts the model reads for b alone. The handler takes number 0 for the pick and a later
        // one for the quiet read.
        int readsOfB = 0;
        rig.server().on("GET", "/api/remote/models", [&](const ScriptedRequest &request) {
            if (queryValue(request, "sourceId") != u"b")
                return ScriptedReply::json(indexJson({ "m1", "m2" }));
            const bool pick = readsOfB++ == 0;
            if (!pick)
                return pickSucceeds ? failing(503, "b away")
                                    : ScriptedReply::json(indexJson({ "b2" }));
            ScriptedReply reply = pickSucceeds ? ScriptedReply::json(indexJson({ "b1" }))
                                               : failing(504, "b timed out");
            // Only the pick is delayed, so the quiet read overtakes it. In the first row its 503
            // is back before b1 arrives; in the second its list b2 is back before the 504.
            reply.delay = 300ms;
            return reply;
        });
        auto picking = rig.state->selectSource("b");
        // The pick's request must have reached the server before the job stops. Otherwise the
        // quiet read could be counted first and the two replies would change places.
        QTRY_COMPARE(readsOfB, 1);
        rig.server().on(
            "GET", "/api/download/jobs",
            ScriptedReply::json(QJsonArray { jobJson("j1", "m1", "Completed", false) }));
        // This read sees j1 go from active to completed, and that change is what sets off the
        // quiet read of the models of b, the source selected by now.
        QVERIFY(OrvyTest::runTask(rig.state->refreshJobs()).succeeded());
        // refreshJobs() may end before the quiet read is sent, so its arrival is waited for
        // instead of checked directly.
        QTRY_COMPARE(readsOfB, 2);
        QVERIFY(OrvyTest::runTask(std::move(picking)).succeeded());

        QVERIFY(!rig.state->loading());
        QCOMPARE(rig.state->selectedSourceId(), std::optional<QString>("b"));
        if (pickSucceeds) {
            QCOMPARE(rig.state->body(), PageBody::Content);
            // The ids tell who won: b1 comes from the pick, b2 only from the quiet read.
            QCOMPARE(rig.modelIds(), QStringList { "b1" });
        } else {
            QCOMPARE(rig.state->body(), PageBody::Error);
            QCOMPARE(rig.state->error(), std::optional<QString>("b timed out"));
        }
    }

    void aPickDuringALoadIsKept()
    {
        Rig rig;
        DownloadTest::scriptCatalogue(rig.server());
        rig.server().on(
            "GET", "/api/sources",
            ScriptedReply::json(QJsonArray { sourceJson("a", true), sourceJson("b", true) }));
        QVERIFY(OrvyTest::runTask(rig.state->load()).succeeded());
        // The load's own models arrive late, after the user picked b.
        rig.server().on("GET", "/api/remote/models", [](const ScriptedRequest &request) {
            if (queryValue(request, "sourceId") == u"b")
                return ScriptedReply::json(indexJson({ "b1" }));
            ScriptedReply late = ScriptedReply::json(indexJson({ "a1" }));
            late.delay = 300ms;
            return late;
        });
        // This load asks for the models of a, the current selection, and will store the source
        // list again. Neither may put a back in place of b, which is picked before a reply can
        // come in.
        auto loading = rig.state->load();
        auto picking = rig.state->selectSource("b");
        QTRY_VERIFY(!rig.state->loading());
        QCOMPARE(rig.state->selectedSourceId(), std::optional<QString>("b"));
        QCOMPARE(rig.modelIds(), QStringList { "b1" });
    }

    void jobActions_data()
    {
        QTest::addColumn<JobAction>("action");
        QTest::addColumn<QByteArray>("path");

        QTest::newRow("cancel") << JobAction::Cancel << QByteArray("/api/download/j1/cancel");
        QTest::newRow("retry") << JobAction::Retry << QByteArray("/api/download/j1/retry");
        QTest::newRow("remove") << JobAction::Remove << QByteArray("/api/download/j1/remove");
    }
    void jobActions()
    {
        QFETCH(JobAction, action);
        QFETCH(QByteArray, path);
        Rig rig;
        DownloadTest::scriptCatalogue(rig.server());
        QVERIFY(OrvyTest::runTask(rig.state->load()).succeeded());

        rig.server().on("POST", path, ScriptedReply::json(jobJson("j1", "m1", "Canceled", false)));
        rig.server().on("GET", "/api/download/jobs",
                        ScriptedReply::json(QJsonArray { jobJson("j1", "m1", "Canceled", false) }));
        // Drops the requests of the load, so the counts below show exactly one POST and one read
        // of the list for the action.
        rig.server().clearRequests();
        QVERIFY(OrvyTest::runTask(rig.state->jobAction(action, "j1")).succeeded());
        QCOMPARE(rig.requestsTo("POST", path).size(), 1);
        QCOMPARE(rig.requestsTo("GET", "/api/download/jobs").size(), 1);
        QCOMPARE(rig.state->jobs().size(), 1);
        QVERIFY(!rig.state->error());

        // Refused: the reason shows in the error card and nothing is re-read.
        rig.server().on("POST", path, failing(404, "找不到下载任务"));
        // Cleared again, because the accepted action above has left a list read in the log that
        // would spoil the count of zero.
        rig.server().clearRequests();
        QVERIFY(OrvyTest::runTask(rig.state->jobAction(action, "j1")).succeeded());
        QCOMPARE(rig.state->error(), std::optional<QString>("找不到下载任务"));
        QCOMPARE(rig.state->body(), PageBody::Error);
        QCOMPARE(rig.requestsTo("GET", "/api/download/jobs").size(), 0);
    }

    void clearFinished()
    {
        Rig rig;
        DownloadTest::scriptCatalogue(rig.server());
        rig.server().on(
            "GET", "/api/download/jobs",
            ScriptedReply::json(QJsonArray { jobJson("j1", "m1", "Completed", false) }));
        QVERIFY(OrvyTest::runTask(rig.state->load()).succeeded());

        rig.server().on("POST", "/api/download/clear-finished",
                        ScriptedReply::json(QJsonObject { { "ok", true }, { "message", "" } }));
        rig.server().on("GET", "/api/download/jobs", ScriptedReply::json(QJsonArray {}));
        // The state does not work out which jobs are finished. It reads the list again after the
        // accepted clear, and the empty list comes from there.
        QVERIFY(OrvyTest::runTask(rig.state->clearFinished()).succeeded());
        QVERIFY(rig.state->jobs().isEmpty());

        // A failed clear says nothing and re-reads nothing.
        rig.server().on("POST", "/api/download/clear-finished", failing(500, "disk full"));
        rig.server().clearRequests();
        QVERIFY(OrvyTest::runTask(rig.state->clearFinished()).succeeded());
        // This differs from jobAction(), where a refusal fills the error card.
        QVERIFY(!rig.state->error());
        QCOMPARE(rig.requestsTo("GET", "/api/download/jobs").size(), 0);
    }

    // A download started here is followed at the active pace at once, not
    // after the pause an idle list had asked for.
    void aStartedDownloadBringsThePollForward()
    {
        Rig rig;
        DownloadTest::scriptCatalogue(rig.server());
        // open() starts the load and the poll together, so the load is waited for before the first
        // pass is fired.
        rig.state->open();
        QTRY_VERIFY(!rig.state->loading());
        QVERIFY(rig.firePoll());
        // Confirms the idle pause first. Otherwise the one-second pause at the end could be left
        // over from an earlier pass.
        QCOMPARE(rig.timer.pauses.last(), 5000ms);

        rig.server().on("POST", "/api/download",
                        ScriptedReply::json(jobJson("j1", "m1", "Queued", true)));
        rig.server().on("GET", "/api/download/jobs",
                        ScriptedReply::json(QJsonArray { jobJson("j1", "m1", "Queued", true) }));
        QVERIFY(OrvyTest::runTask(rig.state->download("m1")).succeeded());
        // No poll was fired after the download, so the shorter pause was armed by the download
        // itself, in place of the five seconds still pending.
        QVERIFY(rig.timer.pending);
        QCOMPARE(rig.timer.pauses.last(), 1000ms);
    }

    void aFailedJobReadChangesNothing()
    {
        Rig rig;
        DownloadTest::scriptCatalogue(rig.server());
        rig.server().on(
            "GET", "/api/download/jobs",
            ScriptedReply::json(QJsonArray { jobJson("j1", "m1", "Downloading", true) }));
        QVERIFY(OrvyTest::runTask(rig.state->load()).succeeded());
        rig.server().on("GET", "/api/download/jobs", failing(500, "busy"));
        QVERIFY(OrvyTest::runTask(rig.state->refreshJobs()).succeeded());
        QCOMPARE(rig.state->jobs().size(), 1);
        QVERIFY(!rig.state->error());
        // The memory of an active job must survive the failed read. If it were cleared, the next
        // good read would find no change from active to finished and the library would never be
        // told.
        QVERIFY(rig.state->hadActiveJobs());
    }

    void thePollRhythm()
    {
        Rig rig;
        DownloadTest::scriptCatalogue(rig.server());
        rig.server().on(
            "GET", "/api/download/jobs",
            ScriptedReply::json(QJsonArray { jobJson("j1", "m1", "Downloading", true) }));
        rig.state->open();
        // The whole list is compared, right after open() and before a reply can arrive: exactly
        // one pause has been armed, the opening one of two seconds.
        QCOMPARE(rig.timer.pauses, QList<std::chrono::milliseconds> { 2000ms });
        // The load reads the jobs too. Waiting for it keeps that read out of the count for the
        // first pass.
        QTRY_VERIFY(!rig.state->loading());

        // An active job: again in a second.
        rig.server().clearRequests();
        QVERIFY(rig.firePoll());
        QCOMPARE(rig.timer.pauses.last(), 1000ms);
        QCOMPARE(rig.requestsTo("GET", "/api/download/jobs").size(), 1);

        // None active: every five seconds.
        rig.server().on(
            "GET", "/api/download/jobs",
            ScriptedReply::json(QJsonArray { jobJson("j1", "m1", "Completed", false) }));
        QVERIFY(rig.firePoll());
        QCOMPARE(rig.timer.pauses.last(), 5000ms);
        // A second idle pass shows that five seconds is the steady pace and not just a reaction to
        // the job ending.
        QVERIFY(rig.firePoll());
        QCOMPARE(rig.timer.pauses.last(), 5000ms);

        // A failed read changes nothing and keeps the rhythm.
        rig.server().on("GET", "/api/download/jobs", failing(500, "busy"));
        QVERIFY(rig.firePoll());
        QCOMPARE(rig.timer.pauses.last(), 5000ms);
        QCOMPARE(rig.state->jobs().size(), 1);

        // Hidden: ten-second passes that read nothing.
        rig.state->setVisible(false);
        rig.server().clearRequests();
        // fire() is used directly, because a hidden pass reads nothing and so has its next pause
        // armed by the time the call returns. The next line checks just that.
        QVERIFY(FakeOneShotTimer::fire(rig.timer));
        QVERIFY(rig.timer.pending);
        QCOMPARE(rig.timer.pauses.last(), 10000ms);
        QVERIFY(FakeOneShotTimer::fire(rig.timer));
        QCOMPARE(rig.timer.pauses.last(), 10000ms);
        QCOMPARE(rig.server().requests().size(), 0);

        // Shown again: the next pass reads.
        rig.server().on("GET", "/api/download/jobs", ScriptedReply::json(QJsonArray {}));
        rig.state->setVisible(true);
        QVERIFY(rig.firePoll());
        QCOMPARE(rig.requestsTo("GET", "/api/download/jobs").size(), 1);
        QCOMPARE(rig.timer.pauses.last(), 5000ms);

        // Closed: the pending pass is cancelled and none follows.
        QVERIFY(rig.timer.pending);
        // Destroying the state is how the page closes here. The timer record belongs to the Rig,
        // so it can still be asked afterwards.
        rig.state.reset();
        QVERIFY(!rig.timer.pending);
    }

    void aPassWaitingForItsReadWhenThePageClosesArmsNothing()
    {
        Rig rig;
        DownloadTest::scriptCatalogue(rig.server());
        QVERIFY(OrvyTest::runTask(rig.state->load()).succeeded());
        ScriptedReply late
            = ScriptedReply::json(QJsonArray { jobJson("j1", "m1", "Completed", false) });
        late.delay = 200ms;
        rig.server().on("GET", "/api/download/jobs", late);
        // Starts one pass by hand, without open(), so no other pause is ever armed and the final
        // check speaks of this pass alone.
        auto pass = rig.state->pollOnce();
        // The load made the first read and the pass makes the second. Once that is at the server,
        // the pass is known to be waiting for its answer.
        QTRY_COMPARE(rig.requestsTo("GET", "/api/download/jobs").size(), 2);
        rig.state.reset();
        // The answer comes back after the state is gone. The task still has to run to its end,
        // without arming a pause for a page that no longer exists.
        QVERIFY(OrvyTest::runTask(std::move(pass)).succeeded());
        QVERIFY(!rig.timer.pending);
    }

    void oneJobEndingReloadsTheLibraryOnce()
    {
        Rig rig;
        DownloadTest::scriptCatalogue(rig.server());
        rig.server().on(
            "GET", "/api/download/jobs",
            ScriptedReply::json(QJsonArray { jobJson("j1", "m1", "Downloading", true) }));
        rig.state->open();
        QTRY_VERIFY(!rig.state->loading());
        QVERIFY(rig.firePoll());
        // Passes that still find the job active must not touch the count, so it stays at 0 up to
        // the read that sees the end.
        QCOMPARE(rig.revision(), 0);

        rig.server().on(
            "GET", "/api/download/jobs",
            ScriptedReply::json(QJsonArray { jobJson("j1", "m1", "Completed", false) }));
        QVERIFY(rig.firePoll());
        QCOMPARE(rig.revision(), 1);
        QCOMPARE(rig.timer.pauses.last(), 5000ms);
        QVERIFY(rig.firePoll());
        // Both the poll and the refresh find the same completed job again. What counts is the step
        // from active to none active, not a completed job being in the list.
        QVERIFY(OrvyTest::runTask(rig.state->refreshJobs()).succeeded());
        QCOMPARE(rig.revision(), 1);
    }

    void twoJobsReloadTheLibraryWhenTheSecondEnds()
    {
        Rig rig;
        DownloadTest::scriptCatalogue(rig.server());
        rig.server().on("GET", "/api/download/jobs",
                        ScriptedReply::json(QJsonArray { jobJson("j1", "m1", "Downloading", true),
                                                         jobJson("j2", "m2", "Queued", true) }));
        rig.state->open();
        QTRY_VERIFY(!rig.state->loading());

        rig.server().on(
            "GET", "/api/download/jobs",
            ScriptedReply::json(QJsonArray { jobJson("j1", "m1", "Completed", false),
                                             jobJson("j2", "m2", "Downloading", true) }));
        QVERIFY(rig.firePoll());
        // The list is judged as a whole: j1 has ended but j2 is still active, so the library is
        // not told and the poll stays at one second.
        QCOMPARE(rig.revision(), 0);
        QCOMPARE(rig.timer.pauses.last(), 1000ms);

        // However it ended, the end of the last active job is what counts.
        rig.server().on("GET", "/api/download/jobs",
                        ScriptedReply::json(QJsonArray { jobJson("j1", "m1", "Completed", false),
                                                         jobJson("j2", "m2", "Failed", false) }));
        QVERIFY(rig.firePoll());
        QCOMPARE(rig.revision(), 1);
        // The list is the same as before, so this pass finds no active job to lose and the count
        // stays at 1.
        QVERIFY(rig.firePoll());
        QCOMPARE(rig.revision(), 1);
    }

    void aJobEndingWhileHiddenIsReportedWhenShown()
    {
        Rig rig;
        DownloadTest::scriptCatalogue(rig.server());
        rig.server().on(
            "GET", "/api/download/jobs",
            ScriptedReply::json(QJsonArray { jobJson("j1", "m1", "Downloading", true) }));
        rig.state->open();
        QTRY_VERIFY(!rig.state->loading());
        rig.state->setVisible(false);
        rig.server().on(
            "GET", "/api/download/jobs",
            ScriptedReply::json(QJsonArray { jobJson("j1", "m1", "Completed", false) }));
        // A hidden pass skips the read, so the end goes unseen and the state still remembers an
        // active job.
        QVERIFY(FakeOneShotTimer::fire(rig.timer));
        QCOMPARE(rig.revision(), 0);
        rig.state->setVisible(true);
        // The first read after showing compares with what was known before hiding, active then and
        // completed now, so the end is reported late but not lost.
        QVERIFY(rig.firePoll());
        QCOMPARE(rig.revision(), 1);
    }

    // The transition is judged on every read of the list, so a refresh or a
    // job action that reads first reports it, and the poll after it does not
    // report it again.
    void theEndIsReportedByWhicheverReadSeesItFirst_data()
    {
        QTest::addColumn<QString>("reader");
        QTest::newRow("refresh") << "refresh";
        QTest::newRow("cancel") << "cancel";
        QTest::newRow("load") << "load";
    }
    void theEndIsReportedByWhicheverReadSeesItFirst()
    {
        QFETCH(QString, reader);
        Rig rig;
        DownloadTest::scriptCatalogue(rig.server());
        rig.server().on(
            "GET", "/api/download/jobs",
            ScriptedReply::json(QJsonArray { jobJson("j1", "m1", "Downloading", true) }));
        rig.state->open();
        QTRY_VERIFY(!rig.state->loading());
        QVERIFY(rig.state->hadActiveJobs());

        rig.server().on("GET", "/api/download/jobs",
                        ScriptedReply::json(QJsonArray { jobJson("j1", "m1", "Canceled", false) }));
        // Only the cancel row sends this request; the other two leave the script unused.
        rig.server().on("POST", "/api/download/j1/cancel",
                        ScriptedReply::json(jobJson("j1", "m1", "Canceled", false)));
        if (reader == u"refresh")
            QVERIFY(OrvyTest::runTask(rig.state->refreshJobs()).succeeded());
        else if (reader == u"cancel")
            QVERIFY(OrvyTest::runTask(rig.state->jobAction(JobAction::Cancel, "j1")).succeeded());
        else
            QVERIFY(OrvyTest::runTask(rig.state->load()).succeeded());
        QCOMPARE(rig.revision(), 1);
        // With this flag cleared by whichever read came first, the poll below has no change left
        // to see. That keeps the count at 1.
        QVERIFY(!rig.state->hadActiveJobs());

        QVERIFY(rig.firePoll());
        QCOMPARE(rig.revision(), 1);
        QCOMPARE(rig.timer.pauses.last(), 5000ms);
    }

    void anOlderListArrivingLateIsDropped()
    {
        Rig rig;
        DownloadTest::scriptCatalogue(rig.server());
        rig.server().on(
            "GET", "/api/download/jobs",
            ScriptedReply::json(QJsonArray { jobJson("j1", "m1", "Downloading", true) }));
        rig.state->open();
        QTRY_VERIFY(!rig.state->loading());

        // The poll's read still saw the job running but answers late; the
        // refresh after it already saw the end.
        int served = 0;
        // The first read after this script is the poll's and gets the old view, 300 ms late. Later
        // reads get the completed job at once, so the answers arrive in the opposite order to the
        // requests.
        rig.server().on("GET", "/api/download/jobs", [&served](const ScriptedRequest &) {
            if (served++ == 0) {
                ScriptedReply late = ScriptedReply::json(
                    QJsonArray { jobJson("j1", "m1", "Downloading", true, 0.9) });
                late.delay = 300ms;
                return late;
            }
            return ScriptedReply::json(QJsonArray { jobJson("j1", "m1", "Completed", false) });
        });
        // firePoll() would not do here: it waits for the next pause, and by then the late answer
        // would have come in before the refresh.
        QVERIFY(FakeOneShotTimer::fire(rig.timer));
        // The refresh may start only once the poll's request is at the server. This fixes which of
        // the two reads is the older one.
        QTRY_COMPARE(served, 1);
        QVERIFY(OrvyTest::runTask(rig.state->refreshJobs()).succeeded());
        QCOMPARE(rig.revision(), 1);
        // The pass arms its next pause after its own late answer, so a pending timer shows that
        // the old list has arrived and been dealt with.
        QTRY_VERIFY(rig.timer.pending);
        QCOMPARE(rig.state->jobs().first().state, QString("Completed"));
        // The pace follows the list that was kept. Had the old list been taken, the job would
        // count as running again, with a pause of one second and later a second report of the same
        // end.
        QCOMPARE(rig.timer.pauses.last(), 5000ms);
        QCOMPARE(rig.revision(), 1);
    }

    // The poll read the list before the job existed, and its answer comes
    // back after the download was started but before the read that follows
    // the start: it must not take the job out again, or the job's end is
    // judged too early (while the model is not in yet) and never again.
    void aListReadBeforeTheJobExistedIsDropped()
    {
        Rig rig;
        DownloadTest::scriptCatalogue(rig.server());
        rig.state->open();
        QTRY_VERIFY(!rig.state->loading());

        int listReads = 0;
        rig.server().on("GET", "/api/download/jobs", [&listReads](const ScriptedRequest &) {
            ScriptedReply reply = listReads++ == 0
                ? ScriptedReply::json(QJsonArray {})
                : ScriptedReply::json(QJsonArray { jobJson("j1", "m1", "Completed", false) });
            // listReads has already been raised by the line above, so 1 means the first read. The
            // poll's empty list comes after 300 ms, the read after the download after 600 ms.
            reply.delay = listReads == 1 ? 300ms : 600ms;
            return reply;
        });
        rig.server().on("POST", "/api/download",
                        ScriptedReply::json(jobJson("j1", "m1", "Queued", true)));
        // The model is in once the job has completed: after the first list
        // read has come back (300 ms), well before the second (600 ms).
        QElapsedTimer sincePoll;
        rig.server().on("GET", "/api/remote/models", [&sincePoll](const ScriptedRequest &) {
            QJsonObject index = indexJson({ "m1", "m2" });
            // Stands for the installation finishing 450 ms after the poll was fired. A models read
            // set off by the empty list at about 300 ms would still find m1 not installed; one set
            // off at about 600 ms finds it installed.
            if (sincePoll.elapsed() >= 450) {
                // toArray() returns a copy, so the changed array has to be written back into the
                // object.
                QJsonArray models = index["models"].toArray();
                models[0] = DownloadTest::remoteJson("m1", true);
                index["models"] = models;
            }
            return ScriptedReply::json(index);
        });
        // The clock starts just before the poll is fired, so the 300, 450 and 600 ms marks share
        // nearly the same zero.
        sincePoll.start();
        QVERIFY(FakeOneShotTimer::fire(rig.timer));
        QTRY_COMPARE(listReads, 1);
        QVERIFY(OrvyTest::runTask(rig.state->download("m1")).succeeded());
        // Exactly two reads: the poll's and the one after the start. By the time download() ends,
        // the empty list has come back and been dropped.
        QCOMPARE(listReads, 2);
        QCOMPARE(rig.state->jobs().size(), 1);
        QCOMPARE(rig.state->jobs().first().state, QString("Completed"));
        QCOMPARE(rig.revision(), 1);
        // Installed can only come from a models read made after the 450 ms mark, which shows that
        // the end was judged on the second list and not on the first.
        QTRY_VERIFY(rig.state->models().first().installed);
    }

    void aJobThatStopsRereadsTheModelsQuietly()
    {
        Rig rig;
        DownloadTest::scriptCatalogue(rig.server());
        rig.server().on("GET", "/api/download/jobs",
                        ScriptedReply::json(QJsonArray { jobJson("j1", "m1", "Downloading", true),
                                                         jobJson("j2", "m2", "Queued", true) }));
        QVERIFY(OrvyTest::runTask(rig.state->load()).succeeded());
        // Makes sure the mark is not there yet, so that seeing it later proves the models were
        // read again.
        QVERIFY(!rig.state->models().first().installed);

        QJsonObject index = indexJson({ "m1", "m2" });
        QJsonArray models = index["models"].toArray();
        models[0] = DownloadTest::remoteJson("m1", true);
        index["models"] = models;
        rig.server().on("GET", "/api/remote/models", ScriptedReply::json(index));
        rig.server().on(
            "GET", "/api/download/jobs",
            ScriptedReply::json(QJsonArray { jobJson("j1", "m1", "Completed", false),
                                             jobJson("j2", "m2", "Downloading", true) }));
        rig.server().clearRequests();
        bool spinner = false;
        // The flag only ever goes from false to true, so even a brief loading state between two
        // signals would be remembered.
        connect(rig.state.get(), &DownloadState::changed, this,
                [&] { spinner = spinner || rig.state->loading(); });
        // Two separate rules apply to this read. A single stopped job is enough to read the models
        // again, while the library is told only when no active job is left.
        QVERIFY(OrvyTest::runTask(rig.state->refreshJobs()).succeeded());
        QTRY_VERIFY(rig.state->models().first().installed);
        QVERIFY(!spinner);
        // The quiet read names the selected source, so the list is renewed for what the page is
        // showing.
        QCOMPARE(queryValue(rig.requestsTo("GET", "/api/remote/models").first(), "sourceId"),
                 QString("a"));
        // One job still runs: the library is not told yet.
        QCOMPARE(rig.revision(), 0);

        // Nothing stopped: nothing is read again.
        rig.server().clearRequests();
        QVERIFY(OrvyTest::runTask(rig.state->refreshJobs()).succeeded());
        QCOMPARE(rig.requestsTo("GET", "/api/remote/models").size(), 0);

        // A failed re-read keeps the list and says nothing.
        rig.server().on("GET", "/api/remote/models", failing(503, "source away"));
        rig.server().on("GET", "/api/download/jobs",
                        ScriptedReply::json(QJsonArray { jobJson("j1", "m1", "Completed", false),
                                                         jobJson("j2", "m2", "Failed", false) }));
        QVERIFY(OrvyTest::runTask(rig.state->refreshJobs()).succeeded());
        QTRY_COMPARE(rig.requestsTo("GET", "/api/remote/models").size(), 1);
        // With j2 failed no job is active any more, so the library is told now. This does not
        // depend on the models read, which fails here.
        QCOMPARE(rig.revision(), 1);
        QVERIFY(!rig.state->error());
        QCOMPARE(rig.modelIds(), (QStringList { "m1", "m2" }));
    }

    void aClosedPageTakesNoOutcome()
    {
        Rig rig;
        DownloadTest::scriptCatalogue(rig.server());
        // The load must see an active job first. The empty list scripted below would then count as
        // an end, and the last check could catch a report made after closing.
        rig.server().on(
            "GET", "/api/download/jobs",
            ScriptedReply::json(QJsonArray { jobJson("j1", "m1", "Downloading", true) }));
        QVERIFY(OrvyTest::runTask(rig.state->load()).succeeded());
        auto slowly = [](ScriptedReply reply) {
            reply.delay = 200ms;
            return reply;
        };
        // The delays keep these answers from arriving before the state is destroyed, so the tasks
        // are resumed only after that.
        rig.server().on("GET", "/api/download/jobs", slowly(ScriptedReply::json(QJsonArray {})));
        rig.server().on("GET", "/api/remote/models", slowly(failing(500, "late")));
        rig.server().on("POST", "/api/download", slowly(failing(500, "late")));
        auto refreshing = rig.state->refreshJobs();
        auto selecting = rig.state->selectSource("a");
        auto downloading = rig.state->download("m1");
        auto loading = rig.state->load();
        // Four operations are under way at this point. Each must notice after its wait that the
        // state is gone and end without touching it.
        rig.state.reset();
        // Each task is still driven to its end: a task left waiting would hide a problem that
        // shows only when it resumes.
        QVERIFY(OrvyTest::runTask(std::move(refreshing)).succeeded());
        QVERIFY(OrvyTest::runTask(std::move(selecting)).succeeded());
        QVERIFY(OrvyTest::runTask(std::move(downloading)).succeeded());
        QVERIFY(OrvyTest::runTask(std::move(loading)).succeeded());
        // The list the closed page would have read shows no active job, yet
        // nobody was told: the page was gone.
        QCOMPARE(rig.revision(), 0);
    }
};

// Provides the application object, which the scripted server, its delayed replies and the QTRY
// macros need for their event loop. The moc include after it is required because the Q_OBJECT
// class is defined in this source file.
QTEST_MAIN(TestDownloadState)
#include "test_download_state.moc"
