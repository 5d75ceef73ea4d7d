// The "On this network" state against a scripted backend: when it reads the
// launchers nearby (on open, on refresh, every so often while on show, never
// while hidden or where nothing can be found), which of them are already
// sources, and what adding one, or a typed address, sends.
#include "download_fixture.h"
#include "sharing_fixture.h"

#include "core/i18n.h"
#include "core/pages/nearby_state.h"
#include "support/fake_one_shot_timer.h"
#include "support/task_runner.h"

#include <QJsonDocument>
#include <QSignalSpy>
#include <QtTest>

using namespace orvy;
using OrvyTest::ScriptedReply;
using SharingTest::nearbyJson;
using SharingTest::nearbySource;

namespace {

// Joins a NearbyState to a scripted backend and a fake timer, so a test decides both what the
// backend answers and when a pause ends. A test builds its own Rig, so its request counts start
// from nothing.
struct Rig
{
    Rig()
    {
        // The state takes ownership of the fake timer. The test reaches that timer only through
        // the `timer` record, whose address is passed in here.
        state = std::make_unique<NearbyState>(backend.controller.get(),
                                              std::make_unique<FakeOneShotTimer>(&timer));
    }

    int reads() const { return backend.requestsTo("GET", "/api/sources/nearby"); }

    // The order matters: members are destroyed in reverse, so the state goes first, while the
    // controller it was given as a plain pointer and the record its timer uses still exist.
    HomeTest::Backend backend;
    FakeOneShotTimer::Record timer;
    std::unique_ptr<NearbyState> state;
};

// A stored source for the isAdded() rows, which differ only in the address; the id is the same
// throughout.
SourceInfo source(const QString &url)
{
    SourceInfo info;
    info.id = QStringLiteral("s1");
    info.url = url;
    return info;
}

} // namespace

class TestNearbyState : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Runs before each test and each data row. The expected messages below are English text, so
    // the language has to be fixed first.
    void init() { I18n::setLanguage(QStringLiteral("en")); }

    void withoutDiscoveryItSaysWhyAndReadsNoMore()
    {
        Rig rig;
        rig.backend.server.on("GET", "/api/sources/nearby", ScriptedReply::json(nearbyJson(false)));
        rig.state->open();
        // This wait works only because open() has already set loading() when it returns. Were it
        // set later, the wait would pass at once and nearby() would still be empty.
        QTRY_VERIFY(!rig.state->loading());
        QVERIFY(rig.state->nearby());
        QVERIFY(!rig.state->nearby()->available);
        QCOMPARE(rig.state->nearby()->message,
                 std::optional<QString>("Discovery on this network is unavailable"));
        // A successful read that reports no discovery leaves no pause running, which is why the
        // count stays at one.
        QVERIFY(!rig.state->refreshPending());
        QCOMPARE(rig.reads(), 1);
    }

    void readsAgainOnlyWhileOnShow()
    {
        Rig rig;
        rig.backend.server.on(
            "GET", "/api/sources/nearby",
            ScriptedReply::json(
                nearbyJson(true, { nearbySource("Room 12", "http://192.168.1.20:41000/") })));
        rig.state->open();
        // The next pause starts once a read has been handled, so a pending refresh also means that
        // the sources are there to check.
        QTRY_VERIFY(rig.state->refreshPending());
        QCOMPARE(rig.timer.pauses.last(), NearbyState::kRefresh);
        QCOMPARE(rig.state->nearby()->sources.size(), 1);
        QCOMPARE(rig.reads(), 1);

        // The pause runs out: one more read, and the next pause.
        QVERIFY(FakeOneShotTimer::fire(rig.timer));
        QTRY_COMPARE(rig.reads(), 2);
        // The count rises when the request arrives, before its reply is handled. Waiting for the
        // pause as well makes sure that hiding cancels a waiting refresh, not a read under way.
        QTRY_VERIFY(rig.state->refreshPending());

        // Hidden: nothing is read, and nothing is waiting to be.
        rig.state->setVisible(false);
        // Checked without waiting: setVisible(false) must have dropped the pause by the time it
        // returns.
        QVERIFY(!rig.state->refreshPending());
        // Shown again: read at once.
        rig.state->setVisible(true);
        // The timer is not fired here, so the third read can only come from being shown again.
        QTRY_COMPARE(rig.reads(), 3);
        QTRY_VERIFY(rig.state->refreshPending());
    }

    void aFailedReadShowsItsFailure()
    {
        Rig rig;
        rig.backend.server.on("GET", "/api/sources/nearby",
                              HomeTest::failing(500, "the bus went away"));
        // The task succeeds although the backend answers 500: refresh() turns the failure into
        // error() and does not pass it on to its caller.
        QVERIFY(OrvyTest::runTask(rig.state->refresh()).succeeded());
        QVERIFY(rig.state->error());
        QVERIFY2(rig.state->error()->contains("the bus went away"),
                 qPrintable(*rig.state->error()));
        QVERIFY(!rig.state->loading());
    }

    void isAdded_data()
    {
        QTest::addColumn<QString>("found");
        QTest::addColumn<QString>("stored");
        QTest::addColumn<bool>("added");
        QTest::newRow("same") << "http://192.168.1.20:41000/"
                              << "http://192.168.1.20:41000/" << true;
        QTest::newRow("without the slash") << "http://192.168.1.20:41000/"
                                           << "http://192.168.1.20:41000" << true;
        // Host names ignore case, so ROOM12.local and room12.local are one source. With the row
        // above, this shows that comparing the plain strings would not do.
        QTest::newRow("host in capitals") << "http://ROOM12.local:41000/"
                                          << "http://room12.local:41000/" << true;
        QTest::newRow("another port") << "http://192.168.1.20:41000/"
                                      << "http://192.168.1.20:41001/" << false;
        QTest::newRow("another host") << "http://192.168.1.20:41000/"
                                      << "http://192.168.1.21:41000/" << false;
    }
    void isAdded()
    {
        QFETCH(QString, found);
        QFETCH(QString, stored);
        QFETCH(bool, added);
        QCOMPARE(NearbyState::isAdded(found, { source(stored) }), added);
        // With no stored sources the answer is false, whatever address was found.
        QVERIFY(!NearbyState::isAdded(found, {}));
    }

    void addressUrl_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("url");
        QTest::newRow("as shown") << "http://192.168.1.20:41000/"
                                  << "http://192.168.1.20:41000/";
        QTest::newRow("no scheme") << " 192.168.1.20:41000 "
                                   << "http://192.168.1.20:41000";
        QTest::newRow("https kept") << "https://models.school.example/"
                                    << "https://models.school.example/";
        QTest::newRow("nothing") << "  "
                                 << "";
    }
    void addressUrl()
    {
        QFETCH(QString, typed);
        QFETCH(QString, url);
        QCOMPARE(NearbyState::addressUrl(typed), url);
    }

    void addingSendsNameAndAddress_data()
    {
        QTest::addColumn<bool>("typed");
        QTest::addColumn<QJsonObject>("body");
        QTest::newRow("found nearby")
            << false
            << QJsonObject { { "name", "Room 12" }, { "url", "http://192.168.1.20:41000/" } };
        // An address typed by hand brings no name, so the address as typed, without the scheme,
        // serves as the name.
        QTest::newRow("typed by hand") << true
                                       << QJsonObject { { "name", "192.168.1.20:41000" },
                                                        { "url", "http://192.168.1.20:41000" } };
    }
    void addingSendsNameAndAddress()
    {
        QFETCH(bool, typed);
        QFETCH(QJsonObject, body);
        Rig rig;
        // The reply repeats the row's name and address and adds the id that sourceAdded must
        // carry.
        rig.backend.server.on("POST", "/api/sources",
                              ScriptedReply::json(QJsonObject { { "id", "a1b2" },
                                                                { "name", body["name"] },
                                                                { "url", body["url"] } }));
        QSignalSpy added(rig.state.get(), &NearbyState::sourceAdded);
        auto adding = typed
            ? OrvyTest::runTask(rig.state->addAddress(QStringLiteral("192.168.1.20:41000")))
            : OrvyTest::runTask(rig.state->add(
                NearbySourceInfo { "Room 12", "http://192.168.1.20:41000/", "1.0.0" }));
        QVERIFY(adding.succeeded());
        const auto &requests = rig.backend.server.requests();
        // Counts requests of every kind, so adding a source must not set off a read of its own
        // here.
        QCOMPARE(requests.size(), 1);
        // Compares whole objects, so an extra key would fail: the "1.0.0" given with the found
        // source is not sent.
        QCOMPARE(QJsonDocument::fromJson(requests.first().body).object(), body);
        QCOMPARE(added.count(), 1);
        QCOMPARE(added.first().first().toString(), QStringLiteral("a1b2"));
        QVERIFY(!rig.state->adding());
        QVERIFY(!rig.state->notice());
    }

    void aRefusedAddShowsWhy()
    {
        Rig rig;
        rig.backend.server.on("POST", "/api/sources",
                              HomeTest::failing(409, "This address is already the source \"A\""));
        QSignalSpy added(rig.state.get(), &NearbyState::sourceAdded);
        // A refusal does not fail the task either. It shows in the notice, and in sourceAdded
        // staying silent.
        QVERIFY(OrvyTest::runTask(rig.state->addAddress("http://a.example/")).succeeded());
        QCOMPARE(added.count(), 0);
        QVERIFY(rig.state->noticeIsFailure());
        QVERIFY(rig.state->notice()->contains("already the source"));
        QVERIFY(!rig.state->adding());
        // Nothing typed: nothing sent.
        QVERIFY(OrvyTest::runTask(rig.state->addAddress("  ")).succeeded());
        // Still the one request from the refused add above; the blank address added none.
        QCOMPARE(rig.backend.requestsTo("POST", "/api/sources"), 1);
    }
};

// Runs on a QCoreApplication, so no display is needed; nothing in this test may create a widget.
QTEST_GUILESS_MAIN(TestNearbyState)
#include "test_nearby_state.moc"
