// The sharing card's state against a scripted backend: what it reads, what a
// flip of the switch and a new room name send, what it says about how sharing
// stands, and how a change the backend refused puts the switch back.
#include "core/i18n.h"
#include "core/pages/share_state.h"
#include "support/scripted_backend.h"
#include "support/task_runner.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QtTest>

using namespace orvy;
using OrvyTest::ScriptedReply;

namespace {

// Builds the backend's answer for /api/share. The address list follows listening, not enabled:
// shareJson(true, false) is a share that is switched on with an empty "urls", while
// shareJson(true, true) carries two addresses.
QJsonObject shareJson(bool enabled, bool listening, const QString &announcedAs = {},
                      const QString &error = {})
{
    QJsonObject o { { "enabled", enabled },
                    { "name", "Room 12" },
                    { "port", 0 },
                    { "listening", listening },
                    { "urls",
                      listening
                          ? QJsonArray { "http://192.168.1.20:41000/", "http://127.0.0.1:41000/" }
                          : QJsonArray {} },
                    { "announcedAs", announcedAs } };
    // Without an error the key is left out altogether, not sent as an empty string.
    if (!error.isEmpty())
        o.insert("error", error);
    return o;
}

// An error reply carries its text under "message"; the tests then look for that text in error()
// after a failed read and in notice() after a refused change.
ScriptedReply failing(int status, const QString &message)
{
    return ScriptedReply::json(QJsonObject { { "message", message } }, status);
}

// The backend is declared before the state, so it is built first and destroyed last; the state
// holds a pointer to the backend's controller and must go before it.
struct Rig
{
    Rig() { state = std::make_unique<ShareState>(backend.controller.get()); }

    // Filters the server's request log down to what was posted to /api/share, so the read done by
    // load() does not count. A body that is not a JSON object comes out as an empty object and
    // fails the comparison instead of vanishing.
    QList<QJsonObject> postedBodies() const
    {
        QList<QJsonObject> out;
        for (const auto &request : backend.server.requests()) {
            if (request.method == "POST" && request.path == "/api/share")
                out << QJsonDocument::fromJson(request.body).object();
        }
        return out;
    }

    OrvyTest::ScriptedBackend backend;
    std::unique_ptr<ShareState> state;
};

} // namespace

class TestShareState : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Runs before each test row; the expected status lines are written out in English, so the
    // language has to be fixed first.
    void init() { I18n::setLanguage(QStringLiteral("en")); }

    void readsHowSharingStands_data()
    {
        QTest::addColumn<QJsonObject>("reply");
        QTest::addColumn<bool>("shownEnabled");
        QTest::addColumn<QStringList>("addresses");
        QTest::addColumn<QString>("status");
        QTest::addColumn<bool>("failure");
        QTest::newRow("off") << shareJson(false, false) << false << QStringList {} << "Not shared"
                             << false;
        QTest::newRow("served and announced")
            << shareJson(true, true, "Room 12") << true
            << QStringList { "http://192.168.1.20:41000/", "http://127.0.0.1:41000/" }
            << "Shared as \"Room 12\"; PCs on this network find it by themselves" << false;
        // Differs from the row above only in the empty announcedAs: same addresses and no failure,
        // but the status now asks the user to type one in.
        QTest::newRow("served, not announced")
            << shareJson(true, true) << true
            << QStringList { "http://192.168.1.20:41000/", "http://127.0.0.1:41000/" }
            << "Shared, but it cannot be announced on this network (no Avahi service): type "
               "the address below on the other PCs"
            << false;
        // The switch is shown on because enabled is true, although nothing listens and no address
        // is listed. Only this row expects the status to count as a failure.
        QTest::newRow("on, but the port is taken")
            << shareJson(true, false, {}, "Address already in use") << true << QStringList {}
            << "Cannot share: Address already in use" << true;
    }
    void readsHowSharingStands()
    {
        QFETCH(QJsonObject, reply);
        QFETCH(bool, shownEnabled);
        QFETCH(QStringList, addresses);
        QFETCH(QString, status);
        QFETCH(bool, failure);
        Rig rig;
        rig.backend.server.on("GET", "/api/share", ScriptedReply::json(reply));
        // Checked before load() runs: a new state reports Loading until its first answer.
        QCOMPARE(rig.state->body(), PageBody::Loading);
        QVERIFY(OrvyTest::runTask(rig.state->load()).succeeded());
        QCOMPARE(rig.state->body(), PageBody::Content);
        QCOMPARE(rig.state->shownEnabled(), shownEnabled);
        QCOMPARE(rig.state->addresses(), addresses);
        QCOMPARE(rig.state->statusText(), status);
        QCOMPARE(rig.state->statusIsFailure(), failure);
    }

    void aFailedReadShowsWhy()
    {
        Rig rig;
        rig.backend.server.on("GET", "/api/share", failing(500, "settings unreadable"));
        // The task succeeds even though the backend answers 500. The failure is reported through
        // body() and error(), so the task's result alone says nothing about the read.
        QVERIFY(OrvyTest::runTask(rig.state->load()).succeeded());
        QCOMPARE(rig.state->body(), PageBody::Error);
        QVERIFY(rig.state->error());
        QVERIFY2(rig.state->error()->contains("settings unreadable"),
                 qPrintable(*rig.state->error()));
    }

    void theSwitchSendsOnlyWhatChanged()
    {
        Rig rig;
        rig.backend.server.on("GET", "/api/share", ScriptedReply::json(shareJson(false, false)));
        rig.backend.server.on("POST", "/api/share",
                              ScriptedReply::json(shareJson(true, true, "Room 12")));
        QVERIFY(OrvyTest::runTask(rig.state->load()).succeeded());

        // The spy is attached after load(), so the signals it counts come from the flip and not
        // from the first read.
        QSignalSpy changed(rig.state.get(), &ShareState::changed);
        auto flip = OrvyTest::runTask(rig.state->setEnabled(true));
        QVERIFY(flip.succeeded());
        // One request with one key: the name that load() read is not sent back along with the
        // switch.
        QCOMPARE(rig.postedBodies(), (QList<QJsonObject> { QJsonObject { { "enabled", true } } }));
        QVERIFY(rig.state->shownEnabled());
        QVERIFY(!rig.state->busy());
        // The read listed no addresses, so these two can only come from the answer to the POST.
        QCOMPARE(rig.state->addresses().size(), 2);
        QVERIFY(changed.count() >= 1);
        QVERIFY(!rig.state->notice());
    }

    void aRefusedChangePutsTheSwitchBack()
    {
        Rig rig;
        rig.backend.server.on("GET", "/api/share", ScriptedReply::json(shareJson(false, false)));
        rig.backend.server.on("POST", "/api/share",
                              failing(409, "Cannot share the models on port 80: in use"));
        QVERIFY(OrvyTest::runTask(rig.state->load()).succeeded());
        // As with a failed read, a 409 does not fail the task; the refusal shows as a failure
        // notice and the switch returns to off.
        QVERIFY(OrvyTest::runTask(rig.state->setEnabled(true)).succeeded());
        QVERIFY(!rig.state->shownEnabled());
        QVERIFY(!rig.state->busy());
        QVERIFY(rig.state->noticeIsFailure());
        QVERIFY2(rig.state->notice()->contains("port 80"), qPrintable(*rig.state->notice()));
        // Still what the backend stores.
        QCOMPARE(rig.state->statusText(), QStringLiteral("Not shared"));
    }

    // The typed text is trimmed before it is compared: " Lab 3 " goes out as "Lab 3", "Room 12"
    // equals the name shareJson gives, and three blanks trim to nothing, so the last two send no
    // request.
    void renameSendsANewNameOnly_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("sent");
        QTest::newRow("new name") << " Lab 3 " << true;
        QTest::newRow("unchanged") << "Room 12" << false;
        QTest::newRow("empty") << "   " << false;
    }
    void renameSendsANewNameOnly()
    {
        QFETCH(QString, typed);
        QFETCH(bool, sent);
        Rig rig;
        rig.backend.server.on("GET", "/api/share", ScriptedReply::json(shareJson(true, true)));
        // Same share as the one read, with only the name replaced, so the state after the rename
        // differs in nothing else.
        QJsonObject renamed = shareJson(true, true);
        renamed["name"] = "Lab 3";
        rig.backend.server.on("POST", "/api/share", ScriptedReply::json(renamed));
        QVERIFY(OrvyTest::runTask(rig.state->load()).succeeded());
        QVERIFY(OrvyTest::runTask(rig.state->rename(typed)).succeeded());
        if (sent) {
            QCOMPARE(rig.postedBodies(),
                     (QList<QJsonObject> { QJsonObject { { "name", "Lab 3" } } }));
            QCOMPARE(rig.state->share()->name, QStringLiteral("Lab 3"));
        } else {
            // The POST is scripted in these rows too, so a request sent by mistake would be
            // answered normally and show up only in this log.
            QVERIFY(rig.postedBodies().isEmpty());
        }
    }
};

QTEST_GUILESS_MAIN(TestShareState)
#include "test_share_state.moc"
