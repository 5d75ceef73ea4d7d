// What the download page changes about its sources, against a scripted
// backend with the questions answered by the test: a folder added as a
// file:// source, a source removed only once confirmed (the built-in one
// never), and installed models copied into a folder as background jobs.
#include "download_fixture.h"
#include "sharing_fixture.h"

#include "core/i18n.h"
#include "core/pages/source_edit_state.h"
#include "support/task_runner.h"

#include <QJsonDocument>
#include <QSignalSpy>
#include <QtTest>

using namespace orvy;
using DownloadTest::jobJson;
using OrvyTest::ScriptedReply;
using SharingTest::FakeFolderPrompt;
using SharingTest::FakeModelPickPrompt;

// addColumn and QFETCH need a registered metatype for their column type; the optional columns of
// anExportStopsWhereTheUserStops use these two.
Q_DECLARE_METATYPE(std::optional<QStringList>)
Q_DECLARE_METATYPE(std::optional<QString>)

namespace {

// One test's whole setup: a scripted backend, the records behind the three fake prompts, and the
// state under test wired to both. Each test builds its own, so no request or question carries
// over.
struct Rig
{
    Rig()
    {
        // The state takes ownership of the prompts, but each of them works on a record that stays
        // in the rig. A test can therefore set answers after construction and read the questions
        // afterwards, even once the state is gone.
        SourceEditState::Prompts prompts;
        prompts.confirm = std::make_unique<HomeTest::FakePrompt>(&confirm);
        prompts.folder = std::make_unique<FakeFolderPrompt>(&folder);
        prompts.models = std::make_unique<FakeModelPickPrompt>(&models);
        state = std::make_unique<SourceEditState>(backend.controller.get(), std::move(prompts));
    }

    // Goes through the requests in the order the server lists them and lets later matches
    // overwrite earlier ones, so the last one wins. With no match, or a body that is no JSON
    // object, the result is an empty object.
    QJsonObject lastBody(const QByteArray &method, const QByteArray &path) const
    {
        QJsonObject body;
        for (const auto &request : backend.server.requests()) {
            if (request.method == method && request.path == path)
                body = QJsonDocument::fromJson(request.body).object();
        }
        return body;
    }

    // The order matters: members are destroyed from the last to the first, so the state goes
    // before the records and the controller it has pointers into.
    HomeTest::Backend backend;
    HomeTest::FakePrompt::Record confirm;
    FakeFolderPrompt::Record folder;
    FakeModelPickPrompt::Record models;
    std::unique_ptr<SourceEditState> state;
};

// The name is the id in capitals, so a text that shows the name can be told from one that shows
// the id: "usb1" is asked about as "USB1".
SourceInfo sourceInfo(const QString &id, bool builtIn)
{
    SourceInfo info;
    info.id = id;
    info.name = id.toUpper();
    info.builtIn = builtIn;
    return info;
}

} // namespace

class TestSourceEditState : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Runs before each test function and each data row; the texts compared below are the English
    // ones.
    void init() { I18n::setLanguage(QStringLiteral("en")); }

    void addsAFolderAsAFileSource()
    {
        Rig rig;
        // The trailing slash is deliberate: the name must still come out as "STICK", not empty,
        // and the url must end without the slash.
        rig.folder.answer = QStringLiteral("/media/teacher/STICK/");
        rig.backend.server.on(
            "POST", "/api/sources",
            ScriptedReply::json(QJsonObject {
                { "id", "f00d" }, { "name", "STICK" }, { "url", "file:///media/teacher/STICK" } }));
        QSignalSpy added(rig.state.get(), &SourceEditState::sourceAdded);
        QVERIFY(OrvyTest::runTask(rig.state->addFolder()).succeeded());
        QCOMPARE(rig.folder.titles, QStringList { T("dl.addFolderTitle") });
        QCOMPARE(rig.lastBody("POST", "/api/sources"),
                 (QJsonObject { { "name", "STICK" }, { "url", "file:///media/teacher/STICK" } }));
        QCOMPARE(added.count(), 1);
        // The id appears only in the reply, not in the body sent, so the signal must carry what
        // the backend assigned.
        QCOMPARE(added.first().first().toString(), QStringLiteral("f00d"));
        QVERIFY(!rig.state->busy());
    }

    void aCancelledFolderSendsNothing()
    {
        Rig rig;
        QSignalSpy added(rig.state.get(), &SourceEditState::sourceAdded);
        QVERIFY(OrvyTest::runTask(rig.state->addFolder()).succeeded());
        QCOMPARE(rig.folder.titles.size(), 1);
        // Covers every path, not just /api/sources: a cancelled question must leave the backend
        // untouched. It also leaves no notice, since cancelling is not an error.
        QVERIFY(rig.backend.server.requests().isEmpty());
        QCOMPARE(added.count(), 0);
        QVERIFY(!rig.state->notice());
        QVERIFY(!rig.state->busy());
    }

    void removesOnlyWhatIsConfirmed_data()
    {
        QTest::addColumn<bool>("builtIn");
        QTest::addColumn<bool>("answer");
        QTest::addColumn<int>("questions");
        QTest::addColumn<bool>("removed");
        QTest::newRow("confirmed") << false << true << 1 << true;
        QTest::newRow("declined") << false << false << 1 << false;
        // The prompt would say yes here, so zero questions and no removal can only come from the
        // source being built in.
        QTest::newRow("built in: not even asked") << true << true << 0 << false;
    }
    void removesOnlyWhatIsConfirmed()
    {
        QFETCH(bool, builtIn);
        QFETCH(bool, answer);
        QFETCH(int, questions);
        QFETCH(bool, removed);
        Rig rig;
        rig.confirm.answer = answer;
        rig.backend.server.on("DELETE", "/api/sources/usb1",
                              ScriptedReply::json(QJsonObject {
                                  { "ok", true }, { "message", "The source was removed" } }));
        QSignalSpy gone(rig.state.get(), &SourceEditState::sourceRemoved);
        const SourceInfo source = sourceInfo(QStringLiteral("usb1"), builtIn);
        QCOMPARE(SourceEditState::isRemovable(source), !builtIn);
        QVERIFY(OrvyTest::runTask(rig.state->removeSource(source)).succeeded());
        QCOMPARE(rig.confirm.questions.size(), questions);
        // The built-in row expects no question, and first() must not be called on an empty list.
        if (questions)
            QCOMPARE(rig.confirm.questions.first().text,
                     QStringLiteral("Remove the source \"USB1\"? Installed models stay."));
        QCOMPARE(rig.backend.requestsTo("DELETE", "/api/sources/usb1"), removed ? 1 : 0);
        QCOMPARE(gone.count(), removed ? 1 : 0);
        // The flag alone does not decide: the id "samples" is refused even with builtIn false.
        QVERIFY(!SourceEditState::isRemovable(sourceInfo(QStringLiteral("samples"), false)));
    }

    void exportsThePickedModelsIntoTheFolder()
    {
        Rig rig;
        rig.backend.server.on("GET", "/api/models",
                              ScriptedReply::json(HomeTest::modelList({ "m1", "m2", "m3" })));
        // Leaves out m2, so the body sent shows whether the choice was followed or the whole list
        // was taken.
        rig.models.answer = QStringList { "m1", "m3" };
        rig.folder.answer = QStringLiteral("/media/teacher/STICK");
        const QJsonArray jobs { jobJson("e1", "m1", "Queued", true),
                                jobJson("e2", "m3", "Queued", true) };
        rig.backend.server.on("POST", "/api/export",
                              ScriptedReply::json(QJsonObject { { "jobs", jobs } }));
        // The spy has to be in place before the task runs, as it records only signals emitted
        // after its creation.
        QSignalSpy started(rig.state.get(), &SourceEditState::jobsStarted);
        QVERIFY(OrvyTest::runTask(rig.state->exportModels()).succeeded());

        QCOMPARE(rig.models.questions.size(), 1);
        const auto &choices = rig.models.questions.first().choices;
        QCOMPARE(choices.size(), 3);
        QCOMPARE(choices[1].id, QStringLiteral("m2"));
        QCOMPARE(choices[1].name, QStringLiteral("M2"));
        // Put together from the version "1.0.0" and the sizeText "120 KB" that modelJson gives
        // each model.
        QCOMPARE(choices[1].detail, QStringLiteral("v1.0.0 · 120 KB"));
        QCOMPARE(rig.folder.titles, QStringList { T("dl.exportFolderTitle") });
        QCOMPARE(rig.lastBody("POST", "/api/export"),
                 (QJsonObject { { "modelIds", QJsonArray { "m1", "m3" } },
                                { "folder", "/media/teacher/STICK" } }));
        QCOMPARE(started.count(), 1);
        // The signal carries the jobs of the reply as one list argument, in the reply's order:
        // index 1 is the job for m3.
        const auto startedJobs = started.first().first().value<QList<JobInfo>>();
        QCOMPARE(startedJobs.size(), 2);
        QCOMPARE(startedJobs[1].modelId, QStringLiteral("m3"));
        QVERIFY(!rig.state->noticeIsFailure());
        QCOMPARE(rig.state->notice(),
                 std::optional<QString>(
                     "Copying 2 models to /media/teacher/STICK; see Background tasks"));
        QVERIFY(!rig.state->busy());
    }

    void anExportStopsWhereTheUserStops_data()
    {
        QTest::addColumn<QJsonArray>("installed");
        QTest::addColumn<std::optional<QStringList>>("picked");
        QTest::addColumn<std::optional<QString>>("folder");
        // The two question counts show how far the export got: 0 and 0 means it ended at the model
        // list, 1 and 0 at the pick, 1 and 1 at the folder.
        QTest::addColumn<int>("pickQuestions");
        QTest::addColumn<int>("folderQuestions");
        QTest::addColumn<std::optional<QString>>("notice");
        // Both prompts have an answer ready, so only the empty list can end this export. It is the
        // one row that expects a notice; the cancelled ones end silently.
        QTest::newRow("nothing installed")
            << QJsonArray {} << std::optional<QStringList>(QStringList { "m1" })
            << std::optional<QString>("/x") << 0 << 0
            << std::optional<QString>(T("dl.exportNothing"));
        // An empty optional stands for a cancelled prompt, which is different from a list with
        // nothing in it.
        QTest::newRow("pick cancelled")
            << HomeTest::modelList({ "m1" }) << std::optional<QStringList>()
            << std::optional<QString>("/x") << 1 << 0 << std::optional<QString>();
        QTest::newRow("folder cancelled")
            << HomeTest::modelList({ "m1" }) << std::optional<QStringList>(QStringList { "m1" })
            << std::optional<QString>() << 1 << 1 << std::optional<QString>();
    }
    void anExportStopsWhereTheUserStops()
    {
        QFETCH(QJsonArray, installed);
        QFETCH(std::optional<QStringList>, picked);
        QFETCH(std::optional<QString>, folder);
        QFETCH(int, pickQuestions);
        QFETCH(int, folderQuestions);
        QFETCH(std::optional<QString>, notice);
        Rig rig;
        rig.backend.server.on("GET", "/api/models", ScriptedReply::json(installed));
        rig.models.answer = picked;
        rig.folder.answer = folder;
        QVERIFY(OrvyTest::runTask(rig.state->exportModels()).succeeded());
        QCOMPARE(rig.models.questions.size(), pickQuestions);
        QCOMPARE(rig.folder.titles.size(), folderQuestions);
        // Holds for all three rows: the export is posted only after a model list, a pick and a
        // folder.
        QCOMPARE(rig.backend.requestsTo("POST", "/api/export"), 0);
        QCOMPARE(rig.state->notice(), notice);
        QVERIFY(!rig.state->noticeIsFailure());
    }

    void aRefusedExportShowsWhy()
    {
        Rig rig;
        rig.backend.server.on("GET", "/api/models",
                              ScriptedReply::json(HomeTest::modelList({ "m1" })));
        rig.models.answer = QStringList { "m1" };
        rig.folder.answer = QStringLiteral("/read-only");
        rig.backend.server.on(
            "POST", "/api/export",
            HomeTest::failing(409, "The folder does not exist or cannot be written: /read-only"));
        QSignalSpy started(rig.state.get(), &SourceEditState::jobsStarted);
        // The refusal is dealt with inside the task: it still succeeds, and the failure shows only
        // in the notice, which passes on the backend's message.
        QVERIFY(OrvyTest::runTask(rig.state->exportModels()).succeeded());
        QCOMPARE(started.count(), 0);
        QVERIFY(rig.state->noticeIsFailure());
        QVERIFY(rig.state->notice()->contains("cannot be written"));
    }

    void oneOperationAtATime()
    {
        Rig rig;
        rig.folder.answer = QStringLiteral("/media/stick");
        rig.backend.server.on("POST", "/api/sources",
                              ScriptedReply::json(QJsonObject { { "id", "s" } }));
        // The first waits for the backend; the others are asked for before
        // the event loop has run at all, so while it certainly still waits.
        auto first = rig.state->addFolder();
        // Already true on return, without the event loop: addFolder runs up to its first real wait
        // at the call itself, and that is what lets it turn the next calls away.
        QVERIFY(rig.state->busy());
        auto second = rig.state->addFolder();
        auto third = rig.state->exportModels();
        // Still one title after three calls: the second addFolder ended before its question.
        QCOMPARE(rig.folder.titles.size(), 1);
        // The refused tasks are run to their end too: being turned away counts as success, not as
        // an error.
        QVERIFY(OrvyTest::runTask(std::move(first)).succeeded());
        QVERIFY(OrvyTest::runTask(std::move(second)).succeeded());
        QVERIFY(OrvyTest::runTask(std::move(third)).succeeded());
        QVERIFY(!rig.state->busy());
        QCOMPARE(rig.backend.requestsTo("POST", "/api/sources"), 1);
        QCOMPARE(rig.backend.requestsTo("GET", "/api/models"), 0);
    }

    // The page closes while the backend removes the source: the operation
    // still comes to its end, and touches nothing of the closed page.
    void closingDuringAnOperationEndsIt()
    {
        Rig rig;
        rig.confirm.answer = true;
        rig.backend.server.on("DELETE", "/api/sources/usb1",
                              ScriptedReply::json(QJsonObject { { "ok", true } }));
        // Destroys the state from within the server's signal, while the removal is suspended
        // waiting for the reply. The connection ends with the server, which is part of the rig, so
        // the captured reference cannot outlive it.
        connect(&rig.backend.server, &OrvyTest::ScriptedHttpServer::requestReceived, this,
                [&rig](const OrvyTest::ScriptedRequest &request) {
                    if (request.method == "DELETE")
                        rig.state.reset();
                });
        auto removing = rig.state->removeSource(sourceInfo(QStringLiteral("usb1"), false));
        // The test holds the task itself, so it can be awaited although the state that started it
        // is gone.
        QVERIFY(OrvyTest::runTask(std::move(removing)).succeeded());
        // Proves that the handler ran, so the task really finished without its state.
        QVERIFY(!rig.state);
        QCOMPARE(rig.backend.requestsTo("DELETE", "/api/sources/usb1"), 1);
    }
};

// Runs on a QCoreApplication, without a GUI, so no widget can be created in these tests.
QTEST_GUILESS_MAIN(TestSourceEditState)
#include "test_source_edit_state.moc"
