// Two computers of a classroom, each a network namespace with its own Avahi
// daemon: the one that shares is found by the other on the network, added as
// a source and installed from, every file checked; once it stops sharing it
// leaves the list and a download from it fails with a clear message.
#include "lan_classroom.h"
#include "support/model_source_fixture.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonObject>
#include <QTest>

using namespace orvy;

namespace {

// The teacher shares under this name, findRoom() looks for it in the nearby lists, and the pupil
// gives it to the source it adds.
const QString kRoom = QStringLiteral("Room 101");

// A file that cannot be opened gives an empty array, the same result as an empty file.
QByteArray fileBytes(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Gives the first entry of the reply's "sources" whose name is kRoom. An empty object means not
// listed, so callers test isEmpty().
QJsonObject findRoom(const LanBackend::Reply &nearby)
{
    for (const QJsonValue &v : nearby.json[QStringLiteral("sources")].toArray())
        if (v[QStringLiteral("name")].toString() == kRoom)
            return v.toObject();
    return {};
}

} // namespace

// One slot holds the whole story, since each step needs the one before: share, discover, add,
// install, stop sharing, fail to install.
class TestShareLan : public QObject
{
    Q_OBJECT

private:
    // Polls the backend's job list until the job reports isDone or 60 seconds pass. Gives the last
    // state seen, or an empty object if the job never appeared.
    QJsonObject waitForJob(LanBackend &backend, const QString &jobId)
    {
        QJsonObject job;
        // The caller checks the state it gets back, which says more than a timeout.
        [[maybe_unused]] const bool done = QTest::qWaitFor(
            [&] {
                // job is overwritten on a match alone, so a poll that lacks the job keeps the
                // state seen before.
                for (const QJsonValue &v :
                     backend.request("GET", QStringLiteral("/api/download/jobs")).json.toArray())
                    if (v[QStringLiteral("id")].toString() == jobId)
                        job = v.toObject();
                // A missing isDone reads as false, so the wait goes on while the job is not listed
                // yet.
                return job.value(QStringLiteral("isDone")).toBool();
            },
            60000);
        return job;
    }

private Q_SLOTS:
    void aPupilFindsTheTeacherAndInstallsFromIt()
    {
        // Declared before the two backends so that it is destroyed after them: each keeps a
        // reference to it.
        LanClassroom room;
        if (!room.unavailable().isEmpty())
            QSKIP(qPrintable(QStringLiteral("no classroom of namespaces: ") + room.unavailable()));
        LanBackend teacher(room, 'a');
        LanBackend pupil(room, 'b');
        // The library goes into the teacher's data folder before start(), so the models are there
        // when the backend comes up.
        ModelSourceFixture library(teacher.dataRoot());
        library.addModel(QStringLiteral("tides"),
                         { { QStringLiteral("index.html"), "<p>tides</p>" },
                           { QStringLiteral("data/moon.bin"), QByteArray(500000, 'm') } });
        library.addModel(QStringLiteral("orbits"),
                         { { QStringLiteral("index.html"), "<p>orbits</p>" } });
        QVERIFY(teacher.start());
        QVERIFY(pupil.start());

        const LanBackend::Reply shared = teacher.request(
            "POST", QStringLiteral("/api/share"),
            QJsonObject { { QStringLiteral("enabled"), true }, { QStringLiteral("name"), kRoom } });
        QCOMPARE(shared.status, 200);
        // Ends at the colon because the port is not known here. The colon also closes the address:
        // one ending in .1 does not match one ending in .10.
        const QString byAddress = QStringLiteral("http://") + LanClassroom::addressOf('a') + u':';
        QVERIFY(
            shared.json[QStringLiteral("urls")].toArray().first().toString().startsWith(byAddress));

        QJsonObject found;
        // Discovery takes time, so the pupil is asked again for up to 30 seconds. found keeps the
        // last answer for the checks below.
        QVERIFY2(QTest::qWaitFor(
                     [&] {
                         found = findRoom(
                             pupil.request("GET", QStringLiteral("/api/sources/nearby")));
                         return !found.isEmpty();
                     },
                     30000),
                 teacher.output().constData());
        QVERIFY(found.value(QStringLiteral("url")).toString().startsWith(byAddress));
        QVERIFY(!found.value(QStringLiteral("version")).toString().isEmpty());
        // The teacher browses too, and does not list itself.
        const LanBackend::Reply own = teacher.request("GET", QStringLiteral("/api/sources/nearby"));
        // Checked first so that the missing entry below means the teacher left itself out, not
        // that browsing is unavailable.
        QCOMPARE(own.json[QStringLiteral("available")].toBool(), true);
        QVERIFY(findRoom(own).isEmpty());

        // The url is the discovered one, so the install also proves that the announced address and
        // port work.
        const LanBackend::Reply added
            = pupil.request("POST", QStringLiteral("/api/sources"),
                            QJsonObject { { QStringLiteral("name"), kRoom },
                                          { QStringLiteral("url"), found.value("url") } });
        QCOMPARE(added.status, 200);
        const QString sourceId = added.json[QStringLiteral("id")].toString();
        const LanBackend::Reply started
            = pupil.request("POST", QStringLiteral("/api/download"),
                            QJsonObject { { QStringLiteral("sourceId"), sourceId },
                                          { QStringLiteral("modelId"), QStringLiteral("tides") } });
        QCOMPARE(started.status, 200);
        const QJsonObject job = waitForJob(pupil, started.json[QStringLiteral("id")].toString());
        QCOMPARE(job.value(QStringLiteral("state")).toString(), QStringLiteral("Completed"));
        for (const QString file : { "tides.json", "index.html", "data/moon.bin" })
            QCOMPARE(fileBytes(pupil.dataRoot() + "/model/tides/" + file),
                     fileBytes(teacher.dataRoot() + "/model/tides/" + file));

        // Sharing off: the announcement goes, and so does the source.
        QCOMPARE(teacher
                     .request("POST", QStringLiteral("/api/share"),
                              QJsonObject { { QStringLiteral("enabled"), false } })
                     .status,
                 200);
        // The pupil's list need not change at once when sharing stops, so this polls too.
        QVERIFY2(QTest::qWaitFor(
                     [&] {
                         return findRoom(
                                    pupil.request("GET", QStringLiteral("/api/sources/nearby")))
                             .isEmpty();
                     },
                     30000),
                 "the teacher stayed in the pupil's list after it stopped sharing");
        // The pupil still knows the source by its id. It asks for orbits, which it has not
        // installed, so the files must come from the teacher; the failure is read from the job.
        const LanBackend::Reply again = pupil.request(
            "POST", QStringLiteral("/api/download"),
            QJsonObject { { QStringLiteral("sourceId"), sourceId },
                          { QStringLiteral("modelId"), QStringLiteral("orbits") } });
        const QJsonObject failed = waitForJob(pupil, again.json[QStringLiteral("id")].toString());
        QCOMPARE(failed.value(QStringLiteral("state")).toString(), QStringLiteral("Failed"));
        QVERIFY2(failed.value(QStringLiteral("error"))
                     .toString()
                     .startsWith(QStringLiteral("Cannot read the model source")),
                 qPrintable(failed.value(QStringLiteral("error")).toString()));
    }
};

// Runs without a GUI, so the test needs no display.
QTEST_GUILESS_MAIN(TestShareLan)
#include "test_share_lan.moc"
