// The lessons page's state against a scripted backend.
#include "pages_download/download_fixture.h"
#include "pages_home/home_fixture.h"

#include "core/i18n.h"
#include "core/pages/lessons_state.h"
#include "support/fake_one_shot_timer.h"
#include "support/task_runner.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QtTest>

#include <memory>

using namespace orvy;
using OrvyTest::ScriptedReply;

namespace {

// One lesson "l1" whose only step, the model "seasons", is not installed; one
// enabled source "a" that offers it.
struct Rig
{
    // Each reply is registered before the state is made, so a request the state sends finds an
    // answer waiting.
    Rig()
    {
        backend.server.on("GET", "/api/settings",
                          ScriptedReply::json(QJsonObject {
                              { "sources", QJsonArray { DownloadTest::sourceJson("a", true) } } }));
        backend.server.on("GET", "/api/models", ScriptedReply::json(QJsonArray {}));
        backend.server.on("GET", "/api/lessons",
                          ScriptedReply::json(QJsonArray { QJsonObject {
                              { "id", "l1" },
                              { "title", "Seasons" },
                              { "steps",
                                QJsonArray { QJsonObject { { "kind", "model" },
                                                           { "modelId", "seasons" } } } } } }));
        backend.server.on(
            "GET", "/api/lessons/l1/ready",
            ScriptedReply::json(QJsonObject {
                { "ready", false },
                { "problems",
                  QJsonArray { QJsonObject {
                      { "step", 0 }, { "modelId", "seasons" }, { "reason", "missing" } } } } }));
        backend.server.on("GET", "/api/remote/models",
                          ScriptedReply::json(DownloadTest::indexJson({ "seasons" })));
        state = std::make_unique<LessonsState>(backend.controller.get(),
                                               std::make_unique<HomeTest::FakePrompt>(&confirm),
                                               std::make_unique<FakeOneShotTimer>(&timer));
    }

    // Declaration order matters: the state is given the controller's raw pointer and its fakes the
    // addresses of confirm and timer. Declared last, the state is destroyed first, while all three
    // still exist.
    HomeTest::Backend backend;
    HomeTest::FakePrompt::Record confirm;
    FakeOneShotTimer::Record timer;
    std::unique_ptr<LessonsState> state;
};

} // namespace

class TestLessonsState : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init() { I18n::setLanguage(QStringLiteral("en")); }

    // The page closes while "Fix" asks the sources for the missing model: the
    // fix ends there, starts no download and touches nothing of the page.
    void closingWhileAFixLooksForTheModelEndsIt()
    {
        Rig rig;
        // The settings go in first because they name the enabled source the fix will ask; the
        // lessons follow.
        QVERIFY(OrvyTest::runTask(rig.backend.controller->reloadSettings()).succeeded());
        QVERIFY(OrvyTest::runTask(rig.state->load()).succeeded());
        // The readiness is polled rather than compared at once, because it can still be pending
        // when load() has ended.
        QTRY_COMPARE(rig.state->readiness(QStringLiteral("l1")).kind,
                     LessonsState::Readiness::Kind::Problems);
        QVERIFY(rig.state->readiness(QStringLiteral("l1")).fixable);

        // Connected only now, so nothing sent while loading can close the page. The state is
        // destroyed from inside the server's signal, while fix() is still waiting for this very
        // request.
        connect(&rig.backend.server, &OrvyTest::ScriptedHttpServer::requestReceived, this,
                [&rig](const OrvyTest::ScriptedRequest &request) {
                    if (request.path == "/api/remote/models")
                        rig.state.reset();
                });
        // The task is held in a local variable and not in the state, so it can still be run to its
        // end after the state is gone.
        auto fixing = rig.state->fix(QStringLiteral("l1"));
        QVERIFY(OrvyTest::runTask(std::move(fixing)).succeeded());
        // Proves that the handler really ran; without this check a fix that never asked the source
        // would pass the last count as well.
        QVERIFY(!rig.state);
        // The count covers the whole test, so it also shows that loading and the readiness check
        // did not ask the sources.
        QCOMPARE(rig.backend.requestsTo("GET", "/api/remote/models"), 1);
        QCOMPARE(rig.backend.requestsTo("POST", "/api/download"), 0);
    }
};

QTEST_GUILESS_MAIN(TestLessonsState)
#include "test_lessons_state.moc"
