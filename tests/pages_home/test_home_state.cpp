// The model library's state against a scripted backend: what each operation
// asks, what it shows afterwards, and that a closed page takes no outcome.
#include "home_fixture.h"

#include "core/i18n.h"
#include "core/pages/home_state.h"
#include "support/task_runner.h"

#include <QJsonDocument>
#include <QPointer>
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
    Rig()
    {
        state = std::make_unique<HomeState>(backend.controller.get(),
                                            std::make_unique<HomeTest::FakePrompt>(&prompt));
    }

    // Loads the list and waits for the load to end.
    void loadList(const QStringList &ids)
    {
        backend.server.on("GET", "/api/models", ScriptedReply::json(modelList(ids)));
        OrvyTest::runTask(state->load());
    }

    QStringList ids() const
    {
        QStringList out;
        for (const ModelInfo &model : state->models())
            out << model.id;
        return out;
    }

    HomeTest::Backend backend;
    HomeTest::FakePrompt::Record prompt;
    std::unique_ptr<HomeState> state;
};

} // namespace

class TestHomeState : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init() { I18n::setLanguage(QStringLiteral("zh-CN")); }

    void startsLoadingWithNothing()
    {
        Rig rig;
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
        QTest::addColumn<QString>("error");
        QTest::addColumn<int>("body");

        QTest::newRow("two models")
            << QByteArray(R"([{"id":"a","name":"A"},{"id":"b","name":"B"}])")
            << QStringList { "a", "b" } << QString() << int(PageBody::Content);
        QTest::newRow("empty list")
            << QByteArray("[]") << QStringList {} << QString() << int(PageBody::Empty);
        QTest::newRow("error reply") << QByteArray("500") << QStringList {}
                                     << QString("disk on fire") << int(PageBody::Error);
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
        if (reply == "500")
            rig.backend.server.on("GET", "/api/models", failing(500, "disk on fire"));
        else
            rig.backend.server.on(
                "GET", "/api/models",
                ScriptedReply::json(QJsonDocument::fromJson(reply).isArray()
                                        ? QJsonValue(QJsonDocument::fromJson(reply).array())
                                        : QJsonValue(QJsonDocument::fromJson(reply).object())));
        QSignalSpy changes(rig.state.get(), &HomeState::changed);
        rig.state->open();
        // The start of the load is drawn at once: the spinner.
        QCOMPARE(changes.count(), 1);
        QVERIFY(rig.state->loading());
        QTRY_VERIFY(!rig.state->loading());
        QCOMPARE(changes.count(), 2);

        QCOMPARE(rig.ids(), ids);
        if (error.isEmpty())
            QVERIFY(!rig.state->error());
        else if (error == "*")
            QVERIFY(rig.state->error() && !rig.state->error()->isEmpty());
        else
            QCOMPARE(rig.state->error(), std::optional<QString>(error));
        QCOMPARE(int(rig.state->body()), body);
        QCOMPARE(rig.state->canLaunchFirst(), !ids.isEmpty());
    }

    void failedReloadKeepsTheOldList()
    {
        Rig rig;
        rig.loadList({ "a", "b" });
        rig.backend.server.on("GET", "/api/models", failing(503, "backend asleep"));
        bool sawSpinnerWithList = false;
        connect(rig.state.get(), &HomeState::changed, this, [&] {
            if (rig.state->loading())
                sawSpinnerWithList = rig.state->models().size() == 2 && !rig.state->error();
        });
        OrvyTest::runTask(rig.state->load());
        QVERIFY(sawSpinnerWithList);
        QCOMPARE(rig.ids(), (QStringList { "a", "b" }));
        QCOMPARE(rig.state->error(), std::optional<QString>("backend asleep"));
        QCOMPARE(rig.state->body(), PageBody::Error);

        // The next load clears the failure as it starts.
        rig.backend.server.on("GET", "/api/models", ScriptedReply::json(modelList({ "c" })));
        OrvyTest::runTask(rig.state->load());
        QVERIFY(!rig.state->error());
        QCOMPARE(rig.ids(), QStringList { "c" });
    }

    void overlappingLoadsTheLastToEndDecides()
    {
        Rig rig;
        // The first request is answered late with one list, the second at once
        // with another: the late one ends last and decides.
        int served = 0;
        rig.backend.server.on("GET", "/api/models", [&served](const OrvyTest::ScriptedRequest &) {
            ScriptedReply reply = ScriptedReply::json(
                modelList(served == 0 ? QStringList { "late" } : QStringList { "early" }));
            if (served++ == 0)
                reply.delay = 300ms;
            return reply;
        });
        auto first = rig.state->load();
        auto second = rig.state->load();
        QTRY_COMPARE(rig.ids(), QStringList { "early" });
        // One load still runs, so the spinner stays.
        QVERIFY(rig.state->loading());
        QTRY_VERIFY(!rig.state->loading());
        QCOMPARE(rig.ids(), QStringList { "late" });
        QCOMPARE(served, 2);
    }

    void overlappingLoadsALaterSuccessClearsAnEarlierFailure()
    {
        Rig rig;
        int served = 0;
        rig.backend.server.on("GET", "/api/models", [&served](const OrvyTest::ScriptedRequest &) {
            if (served++ == 0)
                return failing(500, "first broke");
            ScriptedReply reply = ScriptedReply::json(modelList({ "a" }));
            reply.delay = 200ms;
            return reply;
        });
        auto first = rig.state->load();
        auto second = rig.state->load();
        QTRY_VERIFY(rig.state->error());
        QTRY_VERIFY(!rig.state->loading());
        QVERIFY(!rig.state->error());
        QCOMPARE(rig.ids(), QStringList { "a" });
        QCOMPARE(rig.state->body(), PageBody::Content);
    }

    void launchShowsTheReply_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("message");

        QTest::newRow("started") << 200 << "已启动模型：A";
        QTest::newRow("empty message") << 200 << "";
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
        QVERIFY(!rig.state->notice());
        const auto &sent = rig.backend.server.requests().last();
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
        rig.backend.server.on("GET", "/api/models", ScriptedReply::json(modelList({ "b" })));
        OrvyTest::runTask(rig.state->deleteModel("a"));

        QCOMPARE(rig.prompt.questions.size(), 1);
        const auto &question = rig.prompt.questions.first();
        QCOMPARE(question.title, T("common.confirmTitle"));
        QCOMPARE(question.text, T("home.deleteConfirm", { "A" }));
        QCOMPARE(question.cancelText, T("common.cancel"));
        QCOMPARE(question.confirmText, T("common.delete"));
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
        QCOMPARE(rig.backend.requestsTo("GET", "/api/models"), 1);
        QCOMPARE(rig.ids(), QStringList { "a" });
    }

    void aNoticeStaysThroughReloads()
    {
        Rig rig;
        rig.loadList({ "a" });
        rig.backend.server.on("POST", "/api/models/a/launch", failing(409, "模型缺少入口页面"));
        OrvyTest::runTask(rig.state->launch("a"));
        OrvyTest::runTask(rig.state->load());
        QCOMPARE(rig.state->notice(), std::optional<QString>("模型缺少入口页面"));
    }

    void theRevisionReloadsAndNothingElseDoes()
    {
        Rig rig;
        rig.backend.server.on("GET", "/api/models", ScriptedReply::json(modelList({ "a" })));
        rig.backend.controller->modelsChanged(); // before the page opens: not ours
        rig.state->open();
        QCOMPARE(rig.state->seenRevision(), 1);
        QTRY_VERIFY(!rig.state->loading());
        QCOMPARE(rig.backend.requestsTo("GET", "/api/models"), 1);

        // Another change of the controller does not concern the page.
        rig.backend.controller->goTo(4);
        QCOMPARE(rig.backend.requestsTo("GET", "/api/models"), 1);
        QVERIFY(!rig.state->loading());

        rig.backend.server.on("GET", "/api/models", ScriptedReply::json(modelList({ "a", "b" })));
        rig.backend.controller->modelsChanged();
        QCOMPARE(rig.state->seenRevision(), 2);
        QVERIFY(rig.state->loading());
        QTRY_COMPARE(rig.ids(), (QStringList { "a", "b" }));
        QCOMPARE(rig.backend.requestsTo("GET", "/api/models"), 2);
    }

    void heroFiguresFollowTheControllerSettings()
    {
        Rig rig;
        QCOMPARE(rig.state->enabledSourceCount(), 0);
        QCOMPARE(rig.state->memoryBudgetMb(), 0);
        const QJsonArray sources { QJsonObject { { "id", "samples" }, { "enabled", true } },
                                   QJsonObject { { "id", "web" }, { "enabled", false } },
                                   QJsonObject { { "id", "mirror" }, { "enabled", true } } };
        rig.backend.server.on("GET", "/api/settings",
                              ScriptedReply::json(QJsonObject { { "sources", sources },
                                                                { "memoryBudgetMb", 3072 } }));
        OrvyTest::runTask(rig.backend.controller->reloadSettings());
        QCOMPARE(rig.state->enabledSourceCount(), 2);
        QCOMPARE(rig.state->memoryBudgetMb(), 3072);
    }

    void aClosedPageTakesNoOutcome()
    {
        Rig rig;
        rig.loadList({ "a" });
        ScriptedReply slow = ScriptedReply::json(modelList({ "b" }));
        slow.delay = 100ms;
        rig.backend.server.on("GET", "/api/models", slow);
        ScriptedReply slowLaunch = ScriptedReply::json(QJsonObject { { "message", "late" } });
        slowLaunch.delay = 100ms;
        rig.backend.server.on("POST", "/api/models/a/launch", slowLaunch);

        auto loading = rig.state->load();
        auto launching = rig.state->launch("a");
        QPointer<HomeState> watched(rig.state.get());
        rig.state.reset(); // the page closes
        // Both requests still end; nothing may touch the state that is gone.
        QTRY_COMPARE(rig.backend.requestsTo("POST", "/api/models/a/launch"), 1);
        QVERIFY(OrvyTest::runTask(std::move(loading)).succeeded());
        QVERIFY(OrvyTest::runTask(std::move(launching)).succeeded());
        QVERIFY(!watched);
    }
};

QTEST_GUILESS_MAIN(TestHomeState)
#include "test_home_state.moc"
