// One backend shares its models on loopback; a second one adds it as a source
// through the sources routes and installs from it. The share port answers
// nothing but the source layout, to GET and HEAD only.
#include "support/backend_process.h"
#include "support/model_source_fixture.h"
#include "support/wire_connection.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>

using namespace orvy;

namespace {

// Makes the share listen on loopback. switchesSharingOn() depends on it when it expects a single
// url with that host.
QProcessEnvironment onLoopback()
{
    QProcessEnvironment env;
    env.insert(QStringLiteral("ORVY_SHARE_BIND_ADDRESS"), QStringLiteral("127.0.0.1"));
    return env;
}

// A file that cannot be opened gives an empty array, the same result as an empty file.
QByteArray fileBytes(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

// Qt Test runs the slots in the order they are declared, and they share one running sharer, so the
// order matters. The first ones need sharing still off; switchesSharingOn() then records the port
// and url that the layout, refusal and install tests use; anotherBackendInstallsFromTheShare()
// ends by switching sharing off. The export and source tests after it go through the sharer's API
// and need no open share port. A new slot has to fit the state its neighbours leave behind.
class TestShareSource : public QObject
{
    Q_OBJECT

private:
    // Started once in initTestCase(), so its settings, sources and jobs carry over from slot to
    // slot.
    BackendProcess m_sharer;
    // refusesAnythingElse() searches replies for the words "not for the room", so a change to this
    // text must be made there too.
    const QByteArray m_secret = "{\"secret\": \"not for the room\"}";
    // Zero until switchesSharingOn() reads it from the shared url. It is kept after sharing stops,
    // to check that nothing listens there any more.
    quint16 m_sharePort = 0;
    // The url as the sharer reported it; the pupil adds it as its source unchanged.
    QString m_shareUrl;

    // Polls the job list until the job reports isDone or 30 seconds pass, then gives the last
    // state seen, empty if the job never appeared. Export jobs are in the same list, so it serves
    // them as well.
    QJsonObject waitForJob(BackendProcess &backend, const QString &jobId)
    {
        QJsonObject job;
        // The caller checks the state it gets back, which says more than a timeout.
        [[maybe_unused]] const bool done = QTest::qWaitFor(
            [&] {
                for (const QJsonValue &v :
                     backend.get(QStringLiteral("/api/download/jobs")).json.toArray())
                    if (v[QStringLiteral("id")].toString() == jobId)
                        job = v.toObject();
                // A missing isDone reads as false, so a job not listed yet keeps the wait going.
                return job.value(QStringLiteral("isDone")).toBool();
            },
            30000);
        return job;
    }

    // headOnly: the answer to a HEAD, which has a length but no body.
    WireConnection::Reply rawRequest(const QByteArray &head, bool headOnly = false)
    {
        // Opens a new connection for each request, which fits the "Connection: close" that the
        // callers send. Writing the bytes directly keeps odd paths such as "/../" as they are,
        // where a client library might tidy them first.
        WireConnection connection(m_sharePort);
        if (!connection.isConnected() || !connection.send(head))
            return {};
        // A HEAD answer states the length of a body that does not follow, so only its head may be
        // read. A failed read gives a default Reply, as a failed connection does, and the caller's
        // status check deals with it.
        return (headOnly ? connection.readHead() : connection.readReply())
            .value_or(WireConnection::Reply {});
    }

private Q_SLOTS:
    void initTestCase()
    {
        // Two models in the sharer's library, and a file of its home that must
        // never leave it.
        ModelSourceFixture library(m_sharer.dataRoot());
        library.addModel(QStringLiteral("tides"),
                         { { QStringLiteral("index.html"), "<p>tides</p>" },
                           { QStringLiteral("data/moon.bin"), QByteArray(300000, 'm') } });
        library.addModel(QStringLiteral("orbits"),
                         { { QStringLiteral("index.html"), "<p>orbits</p>" } });
        // With no index on disk at the start, the index.json that servesTheLayout() gets has to
        // come from the backend itself.
        QFile::remove(m_sharer.dataRoot() + QStringLiteral("/index.json"));
        // Lies in the data folder itself, two levels above model/tides, which is where the dot-dot
        // paths of refusesAnythingElse_data() point.
        QFile secret(m_sharer.dataRoot() + QStringLiteral("/secret.json"));
        QVERIFY(secret.open(QIODevice::WriteOnly));
        secret.write(m_secret);
        // Closed before the backend starts, so the whole text is on disk and not in this process's
        // buffer.
        secret.close();
        QVERIFY(m_sharer.start(onLoopback()));
    }

    // Has to run before anything posts to /api/share. A name is already there although none was
    // set, while the list of urls stays empty as long as sharing is off.
    void sharingIsOffUntilSwitchedOn()
    {
        const HttpResult state = m_sharer.get(QStringLiteral("/api/share"));
        QCOMPARE(state.status, 200);
        QCOMPARE(state.json[QStringLiteral("enabled")].toBool(), false);
        QVERIFY(!state.json[QStringLiteral("name")].toString().isEmpty());
        QCOMPARE(state.json[QStringLiteral("urls")].toArray().size(), 0);
    }

    // Each row is one body that must be refused with 400. Most break a single rule, so a failing
    // row names the check that went missing.
    void refusesBadShareSettings_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::newRow("enabled not a flag") << QByteArray(R"({"enabled": "yes"})");
        // The name is one space, not zero characters, so a plain test for an empty string would
        // let it through.
        QTest::newRow("empty name") << QByteArray(R"({"name": " "})");
        QTest::newRow("name too long") << QByteArray("{\"name\": \"") + QByteArray(64, 'x') + "\"}";
        // A port has 16 bits and ends at 65535. Cut down to 16 bits, 70000 would become 4464, a
        // valid port, so the range must be checked before any conversion.
        QTest::newRow("port too large") << QByteArray(R"({"port": 70000})");
        // 80.5 is within the range, so only its fraction can be the reason to refuse it.
        QTest::newRow("port not whole") << QByteArray(R"({"port": 80.5})");
        // An unknown member is an error rather than ignored, so a misspelt setting does not pass
        // for a success.
        QTest::newRow("unknown member") << QByteArray(R"({"public": true})");
        // Well-formed JSON, but an array where an object is needed.
        QTest::newRow("not an object") << QByteArray(R"([true])");
    }
    void refusesBadShareSettings()
    {
        QFETCH(QByteArray, body);
        // Sent as raw bytes because one of the bodies is not an object.
        const HttpResult reply = m_sharer.postRaw(QStringLiteral("/api/share"), body);
        QCOMPARE(reply.status, 400);
        QVERIFY(!reply.json[QStringLiteral("message")].toString().isEmpty());
        // Reads the state back: a refused body must not have switched sharing on. The check holds
        // because this slot runs before switchesSharingOn().
        QCOMPARE(
            m_sharer.get(QStringLiteral("/api/share")).json[QStringLiteral("enabled")].toBool(),
            false);
    }

    // Later slots need what this one leaves behind: sharing on, m_shareUrl and m_sharePort.
    void switchesSharingOn()
    {
        const HttpResult on = m_sharer.post(QStringLiteral("/api/share"),
                                            QJsonObject { { QStringLiteral("enabled"), true },
                                                          { QStringLiteral("name"), "Room 7" } });
        QCOMPARE(on.status, 200);
        QCOMPARE(on.json[QStringLiteral("enabled")].toBool(), true);
        QCOMPARE(on.json[QStringLiteral("name")].toString(), QStringLiteral("Room 7"));
        const QJsonArray urls = on.json[QStringLiteral("urls")].toArray();
        // Bound to one address, the share has exactly one url.
        QCOMPARE(urls.size(), 1);
        m_shareUrl = urls.first().toString();
        const QUrl url(m_shareUrl);
        QCOMPARE(url.host(), QStringLiteral("127.0.0.1"));
        m_sharePort = quint16(url.port());
        // The share has a port of its own, apart from the API's, so the room does not reach the
        // API routes through it.
        QVERIFY(m_sharePort != 0 && m_sharePort != m_sharer.port());
        // Kept in the settings file.
        const QJsonObject stored
            = QJsonDocument::fromJson(fileBytes(m_sharer.dataRoot() + "/settings.json")).object();
        QCOMPARE(stored.value(QStringLiteral("share"))[QStringLiteral("enabled")].toBool(), true);
    }

    // Covers the three kinds of path a source offers: the index, a model's manifest and a model's
    // file.
    void servesTheLayout()
    {
        const WireConnection::Reply index
            = rawRequest("GET /index.json HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n");
        QCOMPARE(index.status, 200);
        // Array comparison respects order. tides was added first but orbits comes first here, so
        // the index must be sorted by id.
        QCOMPARE(QJsonDocument::fromJson(index.body).object().value(QStringLiteral("models")),
                 QJsonValue(QJsonArray { QStringLiteral("orbits"), QStringLiteral("tides") }));
        const WireConnection::Reply manifest = rawRequest(
            "GET /model/tides/tides.json HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n");
        QCOMPARE(manifest.status, 200);
        // The manifest must arrive byte for byte as it is on disk, not written anew from parsed
        // JSON.
        QCOMPARE(manifest.body,
                 fileBytes(m_sharer.dataRoot() + QStringLiteral("/model/tides/tides.json")));
        const WireConnection::Reply head = rawRequest(
            "HEAD /model/tides/data/moon.bin HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n",
            true);
        QCOMPARE(head.status, 200);
        // The 300000 bytes initTestCase() gave moon.bin: HEAD tells the real size without sending
        // the file.
        QCOMPARE(head.header("Content-Length"), QByteArray("300000"));
    }

    // 405 stands for a wrong method, 404 for a well-formed path outside the layout, and 400 for a
    // path whose form is refused before any file is looked up.
    void refusesAnythingElse_data()
    {
        QTest::addColumn<QByteArray>("requestLine");
        QTest::addColumn<int>("status");
        // GET on /index.json succeeds in servesTheLayout(), so here the method alone can be the
        // cause of the 405.
        for (const char *method : { "POST", "PUT", "DELETE", "PATCH", "OPTIONS" })
            QTest::newRow(method) << QByteArray(method) + " /index.json HTTP/1.1" << 405;
        // This route and the next belong to the sharer's API, which listens on the other port.
        QTest::newRow("api health") << QByteArray("GET /api/health HTTP/1.1") << 404;
        QTest::newRow("api share") << QByteArray("GET /api/share HTTP/1.1") << 404;
        // The file does exist in the data folder, so 404 shows that it is not served, not that it
        // is absent.
        QTest::newRow("home file") << QByteArray("GET /secret.json HTTP/1.1") << 404;
        // Also a real file by now: switchesSharingOn() checked that the settings were stored in
        // it.
        QTest::newRow("settings") << QByteArray("GET /settings.json HTTP/1.1") << 404;
        QTest::newRow("unlisted") << QByteArray("GET /model/tides/secret.json HTTP/1.1") << 404;
        // From model/tides, two steps up lead to the data folder, so this path would resolve to
        // the real secret.json.
        QTest::newRow("dot dot") << QByteArray("GET /model/tides/../../secret.json HTTP/1.1")
                                 << 400;
        // %2e is an escaped dot, so a check made before decoding would see no dot-dot here.
        QTest::newRow("escaped dot dot")
            << QByteArray("GET /model/tides/%2e%2e/%2e%2e/secret.json HTTP/1.1") << 400;
        // Both segments decode to "..", through upper case, lower case and a half-escaped pair, so
        // matching one fixed spelling is not enough.
        QTest::newRow("mixed case dot dot")
            << QByteArray("GET /model/tides/%2E%2e/%2e./secret.json HTTP/1.1") << 400;
        // %2f is an escaped slash. Split before decoding, "..%2f..%2fsecret.json" is a single
        // segment and not equal to ".."; decoded, it climbs two folders.
        QTest::newRow("escaped slash")
            << QByteArray("GET /model/tides/..%2f..%2fsecret.json HTTP/1.1") << 400;
        // %5c is a backslash, which separates folders on Windows.
        QTest::newRow("escaped backslash")
            << QByteArray("GET /model/tides/..%5c..%5csecret.json HTTP/1.1") << 400;
        // The doubled slash leaves "/etc/passwd" once the first one is taken off, an absolute path
        // that would replace the library folder instead of extending it.
        QTest::newRow("absolute path") << QByteArray("GET //etc/passwd HTTP/1.1") << 400;
        // HTTP allows a whole url as the request target, so the path inside it has to meet the
        // same rules.
        QTest::newRow("absolute url")
            << QByteArray("GET http://127.0.0.1/../secret.json HTTP/1.1") << 400;
    }
    void refusesAnythingElse()
    {
        QFETCH(QByteArray, requestLine);
        QFETCH(int, status);
        // Sends the sharer's own API token, so a refusal cannot be put down to a missing one. The
        // two-byte body "{}" matches the Content-Length, which keeps the request well formed for
        // the methods that carry a body.
        const WireConnection::Reply reply
            = rawRequest(requestLine + "\r\nHost: x\r\nX-ORVY-UI-Token: " + m_sharer.token()
                         + "\r\nContent-Length: 2\r\nConnection: close\r\n\r\n{}");
        QCOMPARE(reply.status, status);
        // Checked for every row, whatever the status, so an error page may not quote the file
        // either.
        QVERIFY(!reply.body.contains("not for the room"));
        // HTTP requires a 405 answer to list the allowed methods in Allow.
        if (status == 405)
            QCOMPARE(reply.header("Allow"), QByteArray("GET, HEAD"));
    }

    // Needs m_shareUrl and a sharer still sharing. It switches sharing off at the end, and no
    // later slot switches it on again.
    void anotherBackendInstallsFromTheShare()
    {
        BackendProcess pupil;
        QVERIFY(pupil.start());
        const HttpResult added
            = pupil.post(QStringLiteral("/api/sources"),
                         QJsonObject { { QStringLiteral("name"), QStringLiteral("Room 7") },
                                       { QStringLiteral("url"), m_shareUrl } });
        QCOMPARE(added.status, 200);
        const QString sourceId = added.json[QStringLiteral("id")].toString();
        QVERIFY(!sourceId.isEmpty());
        // Lists the models through the pupil's backend, which has to read the sharer's index to
        // find both of them.
        const HttpResult listed
            = pupil.get(QStringLiteral("/api/remote/models?sourceId=") + sourceId);
        QCOMPARE(listed.json[QStringLiteral("models")].toArray().size(), 2);

        const HttpResult started
            = pupil.post(QStringLiteral("/api/download"),
                         QJsonObject { { QStringLiteral("sourceId"), sourceId },
                                       { QStringLiteral("modelId"), QStringLiteral("tides") } });
        QCOMPARE(started.status, 200);
        const QJsonObject job = waitForJob(pupil, started.json[QStringLiteral("id")].toString());
        QCOMPARE(job.value(QStringLiteral("state")).toString(), QStringLiteral("Completed"));
        // The manifest, a page and the 300000-byte file in a subfolder must all equal the sharer's
        // copies.
        for (const QString file : { "tides.json", "index.html", "data/moon.bin" })
            QCOMPARE(fileBytes(pupil.dataRoot() + "/model/tides/" + file),
                     fileBytes(m_sharer.dataRoot() + "/model/tides/" + file));

        // Sharing off closes the port: the next download fails and says why.
        const HttpResult off = m_sharer.post(QStringLiteral("/api/share"),
                                             QJsonObject { { QStringLiteral("enabled"), false } });
        QCOMPARE(off.status, 200);
        QCOMPARE(off.json[QStringLiteral("urls")].toArray().size(), 0);
        // A new connection must fail: the listener itself is gone, rather than answering with
        // errors.
        QVERIFY(!WireConnection(m_sharePort).isConnected());
        // Asks for orbits because the pupil already has tides and might not need the source for
        // it. The source is still registered, so the failure shows in the job's state and error.
        const HttpResult again
            = pupil.post(QStringLiteral("/api/download"),
                         QJsonObject { { QStringLiteral("sourceId"), sourceId },
                                       { QStringLiteral("modelId"), QStringLiteral("orbits") } });
        const QJsonObject failed = waitForJob(pupil, again.json[QStringLiteral("id")].toString());
        QCOMPARE(failed.value(QStringLiteral("state")).toString(), QStringLiteral("Failed"));
        QVERIFY2(failed.value(QStringLiteral("error"))
                     .toString()
                     .contains(QStringLiteral("model source")),
                 qPrintable(failed.value(QStringLiteral("error")).toString()));
    }

    // The same layout on a folder instead of the network: the sharer exports, then a new backend
    // adds the folder as a file url and installs both models. Sharing is off by now and is not
    // needed.
    void exportsToAFolderAndAFreshHomeInstallsFromIt()
    {
        QTemporaryDir stick;
        const HttpResult started = m_sharer.post(
            QStringLiteral("/api/export"),
            QJsonObject { { QStringLiteral("modelIds"), QJsonArray { "tides", "orbits" } },
                          { QStringLiteral("folder"), stick.path() } });
        QCOMPARE(started.status, 200);
        const QJsonArray jobs = started.json[QStringLiteral("jobs")].toArray();
        // One job for each model id, so every model has its own state and progress.
        QCOMPARE(jobs.size(), 2);
        for (const QJsonValue &job : jobs) {
            QCOMPARE(job[QStringLiteral("kind")].toString(), QStringLiteral("export"));
            const QJsonObject done = waitForJob(m_sharer, job[QStringLiteral("id")].toString());
            QCOMPARE(done.value(QStringLiteral("state")).toString(), QStringLiteral("Completed"));
            QCOMPARE(done.value(QStringLiteral("progress")).toDouble(), 1.0);
        }
        // Read once both jobs are done: the index must hold both models, neither job having
        // replaced the other's entry. They are sorted by id, though the request named tides first.
        QCOMPARE(QJsonDocument::fromJson(fileBytes(stick.path() + "/index.json"))
                     .object()
                     .value(QStringLiteral("models")),
                 QJsonValue(QJsonArray { QStringLiteral("orbits"), QStringLiteral("tides") }));

        // Has a home of its own with neither model in it, so whatever it ends up with came from
        // the folder.
        BackendProcess fresh;
        QVERIFY(fresh.start());
        const HttpResult added
            = fresh.post(QStringLiteral("/api/sources"),
                         QJsonObject { { QStringLiteral("name"), QStringLiteral("USB stick") },
                                       { QStringLiteral("url"),
                                         QUrl::fromLocalFile(stick.path()).toString() } });
        QCOMPARE(added.status, 200);
        // Each install is waited for before the next one starts, so the two do not overlap.
        for (const QString id : { "tides", "orbits" }) {
            const HttpResult download = fresh.post(
                QStringLiteral("/api/download"),
                QJsonObject { { QStringLiteral("sourceId"), added.json[QStringLiteral("id")] },
                              { QStringLiteral("modelId"), id } });
            const QJsonObject job
                = waitForJob(fresh, download.json[QStringLiteral("id")].toString());
            QCOMPARE(job.value(QStringLiteral("state")).toString(), QStringLiteral("Completed"));
            QCOMPARE(fileBytes(fresh.dataRoot() + "/model/" + id + "/index.html"),
                     fileBytes(m_sharer.dataRoot() + "/model/" + id + "/index.html"));
        }
        QCOMPARE(fileBytes(fresh.dataRoot() + "/model/tides/data/moon.bin"),
                 fileBytes(m_sharer.dataRoot() + "/model/tides/data/moon.bin"));
    }

    // 400 is for a request that is wrong in itself, 409 for a folder that cannot be used on this
    // disk, and 404 for a model that is not installed.
    void refusesBadExports_data()
    {
        QTest::addColumn<QJsonValue>("modelIds");
        QTest::addColumn<QString>("folder");
        QTest::addColumn<int>("status");
        // An existing absolute folder, so the rows that use it can fail through their model ids
        // alone.
        const QString home = m_sharer.home();
        QTest::newRow("relative folder") << QJsonValue(QJsonArray { "tides" }) << "stick" << 400;
        QTest::newRow("no folder") << QJsonValue(QJsonArray { "tides" }) << "" << 400;
        QTest::newRow("missing folder")
            << QJsonValue(QJsonArray { "tides" }) << home + "/no/such/folder" << 409;
        // initTestCase() wrote this file, so the path exists but is not a folder.
        QTest::newRow("a file") << QJsonValue(QJsonArray { "tides" })
                                << m_sharer.dataRoot() + "/secret.json" << 409;
        QTest::newRow("no models") << QJsonValue(QJsonArray {}) << home << 400;
        // tides is installed and comets is not: one unknown id refuses the whole request, and no
        // job may start for tides.
        QTest::newRow("not installed")
            << QJsonValue(QJsonArray { "tides", "comets" }) << home << 404;
        // Gets 400, not the 404 of an unknown model: the id would lead out of the model folder, so
        // its form is refused first.
        QTest::newRow("bad id") << QJsonValue(QJsonArray { "../x" }) << home << 400;
    }
    void refusesBadExports()
    {
        QFETCH(QJsonValue, modelIds);
        QFETCH(QString, folder);
        QFETCH(int, status);
        // The export test has already added jobs to this sharer, so the list is compared with its
        // earlier size rather than with zero.
        const int before = m_sharer.get(QStringLiteral("/api/download/jobs")).json.toArray().size();
        const HttpResult reply
            = m_sharer.post(QStringLiteral("/api/export"),
                            QJsonObject { { QStringLiteral("modelIds"), modelIds },
                                          { QStringLiteral("folder"), folder } });
        QCOMPARE(reply.status, status);
        QVERIFY(!reply.json[QStringLiteral("message")].toString().isEmpty());
        // Unchanged, so the request was checked in full before any job was made.
        QCOMPARE(m_sharer.get(QStringLiteral("/api/download/jobs")).json.toArray().size(), before);
    }

    void addsAndRemovesSources()
    {
        // 32 bytes become 44 Base64 characters, the last one padding. refusesBadSources_data() has
        // a key that is too short.
        const QByteArray key = QByteArray(32, '\x07').toBase64();
        const HttpResult added = m_sharer.post(
            QStringLiteral("/api/sources"),
            QJsonObject { { QStringLiteral("name"), QStringLiteral("Stick") },
                          { QStringLiteral("url"), QStringLiteral("file:///media/stick") },
                          { QStringLiteral("publicKey"), QString::fromLatin1(key) } });
        QCOMPARE(added.status, 200);
        const QString id = added.json[QStringLiteral("id")].toString();
        QCOMPARE(added.json[QStringLiteral("publicKey")].toString(), QString::fromLatin1(key));
        // Asks the backend anew on each call, so every use below sees the list as it is at that
        // moment.
        const auto listedIds = [this] {
            QStringList ids;
            for (const QJsonValue &v : m_sharer.get(QStringLiteral("/api/sources")).json.toArray())
                ids.append(v[QStringLiteral("id")].toString());
            return ids;
        };
        QVERIFY(listedIds().contains(id));
        const QJsonArray stored
            = QJsonDocument::fromJson(fileBytes(m_sharer.dataRoot() + "/settings.json"))
                  .object()
                  .value(QStringLiteral("sources"))
                  .toArray();
        // The new source is stored at the end of the list, and its key must reach the settings
        // file as well as the reply.
        QCOMPARE(stored.last()[QStringLiteral("publicKey")].toString(), QString::fromLatin1(key));

        QCOMPARE(m_sharer.del(QStringLiteral("/api/sources/") + id).status, 200);
        QVERIFY(!listedIds().contains(id));
        // The id is gone after the first removal, so a repeated one is reported as not found.
        QCOMPARE(m_sharer.del(QStringLiteral("/api/sources/") + id).status, 404);
        // The samples source was not added here and cannot be removed: 403 tells it apart from an
        // unknown id, and it must still be listed afterwards.
        QCOMPARE(m_sharer.del(QStringLiteral("/api/sources/samples")).status, 403);
        QVERIFY(listedIds().contains(QStringLiteral("samples")));
    }

    // Each row has one fault in an otherwise good source, so the name of a failing row tells which
    // check is missing.
    void refusesBadSources_data()
    {
        QTest::addColumn<QJsonObject>("body");
        const auto source = [](const QString &name, const QString &url) {
            return QJsonObject { { QStringLiteral("name"), name }, { QStringLiteral("url"), url } };
        };
        QTest::newRow("ftp") << source("A", "ftp://host/models");
        QTest::newRow("relative") << source("A", "models/here");
        // Three slashes leave the host empty, with /models as the path.
        QTest::newRow("no host") << source("A", "http:///models");
        // Without a slash after "file:" the path is relative, and what it meant would depend on
        // the backend's working folder.
        QTest::newRow("relative file") << source("A", "file:models");
        QTest::newRow("no name") << source("", "http://10.0.0.1:8080/");
        QJsonObject badKey = source("A", "http://10.0.0.1:8080/");
        // Eight Base64 characters with one padding sign hold 5 bytes, against the 32 of the key
        // that addsAndRemovesSources() has accepted.
        badKey.insert(QStringLiteral("publicKey"), QStringLiteral("c2hvcnQ="));
        QTest::newRow("short key") << badKey;
        // Replaces the key in the same object; the row above keeps its own copy. The space and the
        // exclamation mark are not in the Base64 alphabet, so the decoder has to be strict and not
        // skip them.
        badKey.insert(QStringLiteral("publicKey"), QStringLiteral("not base64!"));
        QTest::newRow("not base64") << badKey;
    }
    void refusesBadSources()
    {
        QFETCH(QJsonObject, body);
        // The sharer has sources already, samples among them, so the count is compared with its
        // earlier value to show that nothing was added.
        const int before = m_sharer.get(QStringLiteral("/api/sources")).json.toArray().size();
        const HttpResult reply = m_sharer.post(QStringLiteral("/api/sources"), body);
        QCOMPARE(reply.status, 400);
        QVERIFY(!reply.json[QStringLiteral("message")].toString().isEmpty());
        QCOMPARE(m_sharer.get(QStringLiteral("/api/sources")).json.toArray().size(), before);
    }
};

// Runs without a GUI, so the test needs no display.
QTEST_GUILESS_MAIN(TestShareSource)
#include "test_share_source.moc"
