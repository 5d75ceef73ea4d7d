// The backend's pieces that need no process: how paths are matched and which
// hosts, ids and manifest paths are accepted.
#include "http/api_router.h"
#include "http/request_gate.h"
#include "models/manifest.h"
#include "system/system_info.h"
#include "update/update_service.h"

#include <QTest>

using namespace orvy::backend;

// Each check is a pair: the _data slot fills a table, and the slot of the same name runs once per
// row. A new case is therefore normally one more row, with no new code.
class TestBackendUnits : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // The id column is what {id} should have caught, and stays empty when the row expects no
    // value.
    void routes_data()
    {
        QTest::addColumn<QByteArray>("method");
        QTest::addColumn<QString>("path");
        QTest::addColumn<int>("outcome");
        QTest::addColumn<QString>("id");
        using O = ApiRouter::Outcome;
        QTest::newRow("literal wins over placeholder")
            << QByteArray("GET") << "/api/download/jobs" << int(O::Found) << "";
        QTest::newRow("placeholder")
            << QByteArray("POST") << "/api/download/j1/cancel" << int(O::Found) << "j1";
        // The path has to be split at its slashes before the percent codes are decoded. Then a%2Fb
        // is one segment and gives the id "a/b"; decoded first, it would be two segments and match
        // nothing, like the row "extra segment".
        QTest::newRow("encoded slash stays in its segment")
            << QByteArray("POST") << "/api/download/a%2Fb/cancel" << int(O::Found) << "a/b";
        QTest::newRow("empty segment matches nothing")
            << QByteArray("POST") << "/api/download//cancel" << int(O::NoSuchPath) << "";
        QTest::newRow("extra segment")
            << QByteArray("POST") << "/api/download/a/b/cancel" << int(O::NoSuchPath) << "";
        // The path is known but only for POST, so the outcome is WrongMethod and not NoSuchPath.
        QTest::newRow("wrong method")
            << QByteArray("GET") << "/api/download/j1/cancel" << int(O::WrongMethod) << "";
    }
    void routes()
    {
        QFETCH(QByteArray, method);
        QFETCH(QString, path);
        QFETCH(int, outcome);
        QFETCH(QString, id);
        ApiRouter router;
        // The router needs a handler for each route, but match() only looks the route up, so this
        // one is never run.
        auto none = [](ApiRequest) -> QCoro::Task<ApiReply> { co_return ApiReply::ok({}); };
        router.add("GET", QStringLiteral("/api/download/jobs"), none);
        router.add("POST", QStringLiteral("/api/download/{id}/cancel"), none);
        ApiRouter::Match match;
        QCOMPARE(int(router.match(method, path, match)), outcome);
        // value() gives an empty string for a missing key, so rows without a match compare equal
        // to their empty id.
        QCOMPARE(match.params.value(QStringLiteral("id")), id);
    }

    // The values have the form of a Host header: a name or address with an optional port, and an
    // IPv6 address in brackets.
    void hosts_data()
    {
        QTest::addColumn<QByteArray>("host");
        QTest::addColumn<bool>("accepted");
        QTest::newRow("loopback with port") << QByteArray("127.0.0.1:17890") << true;
        QTest::newRow("loopback") << QByteArray("127.0.0.1") << true;
        QTest::newRow("localhost") << QByteArray("localhost:1234") << true;
        QTest::newRow("ipv6 loopback") << QByteArray("[::1]:80") << true;
        QTest::newRow("other name") << QByteArray("evil.example:17890") << false;
        // Guards against comparing only the start of the name: this one begins with localhost but
        // belongs to another domain.
        QTest::newRow("name ending in localhost") << QByteArray("localhost.evil.example") << false;
        QTest::newRow("other address") << QByteArray("192.168.1.2:17890") << false;
        // An empty host is refused and not taken as local.
        QTest::newRow("missing") << QByteArray() << false;
    }
    void hosts()
    {
        QFETCH(QByteArray, host);
        QFETCH(bool, accepted);
        QCOMPARE(RequestGate::isLoopbackHost(host), accepted);
    }

    // Accepts only paths that stay below the folder they are joined to.
    void paths_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<bool>("safe");
        QTest::newRow("plain") << "index.html" << true;
        QTest::newRow("nested") << "js/app.js" << true;
        QTest::newRow("parent") << "../x" << false;
        // Starts with a plain folder name, so a check of the first segment alone would miss it:
        // one step back cancels "a" and the second leaves the root.
        QTest::newRow("inner parent") << "a/../../x" << false;
        QTest::newRow("absolute") << "/etc/passwd" << false;
        // Backslashes and drive letters are refused on each platform, as on Windows they would
        // separate folders or name another drive.
        QTest::newRow("backslash") << "a\\b" << false;
        QTest::newRow("drive") << "C:x" << false;
        QTest::newRow("empty segment") << "a//b" << false;
        QTest::newRow("dot") << "./a" << false;
    }
    void paths()
    {
        QFETCH(QString, path);
        QFETCH(bool, safe);
        QCOMPARE(isSafeRelativePath(path), safe);
    }

    void modelIds_data()
    {
        QTest::addColumn<QString>("id");
        QTest::addColumn<bool>("valid");
        QTest::newRow("plain") << "earth-rotation" << true;
        QTest::newRow("digits first") << "3d-sky" << true;
        // This row and the next stand on either side of the length limit: 64 is the last length
        // accepted.
        QTest::newRow("64 characters") << QString(64, u'a') << true;
        QTest::newRow("65 characters") << QString(65, u'a') << false;
        QTest::newRow("empty") << "" << false;
        QTest::newRow("dash first") << "-a" << false;
        QTest::newRow("capital") << "Earth" << false;
        QTest::newRow("dot") << "a.b" << false;
        // In many regular expression dialects $ also matches just before a final line feed, so a
        // pattern closed with it would let this id through. The same trap is tested for package
        // names and manifests.
        QTest::newRow("trailing line feed") << "earth\n" << false;
        QTest::newRow("leading line feed") << "\nearth" << false;
        QTest::newRow("inner line feed") << "ear\nth" << false;
    }
    void modelIds()
    {
        QFETCH(QString, id);
        QFETCH(bool, valid);
        QCOMPARE(isValidModelId(id), valid);
    }

    void packageNames_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("safe");
        QTest::newRow("plain") << "orvy-launcher-1.0.0.tar.gz" << true;
        QTest::newRow("folder") << "a/b.tar.gz" << false;
        // A leading dot is refused even though the name has no folder in it.
        QTest::newRow("hidden") << ".profile" << false;
        QTest::newRow("trailing line feed") << "orvy.tar.gz\n" << false;
    }
    void packageNames()
    {
        QFETCH(QString, name);
        QFETCH(bool, safe);
        QCOMPARE(UpdateService::isSafePackageName(name), safe);
    }

    void manifests_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<bool>("valid");
        // A hash of the right form, 64 hex digits. Parsing gets only the manifest text and not the
        // files, so it need not belong to any content.
        const QByteArray sha(64, 'a');
        QTest::newRow("complete") << QByteArray(
            R"({"id":"m","entry":"index.html","files":[{"path":"index.html","size":3,"sha256":")"
            + sha + R"("}]})") << true;
        QTest::newRow("no files") << QByteArray(R"({"id":"m","entry":"index.html"})") << false;
        // The entry page has to be among the listed files; being a well-formed path is not enough.
        QTest::newRow("entry not listed") << QByteArray(
            R"({"id":"m","entry":"main.html","files":[{"path":"index.html","size":3,"sha256":")"
            + sha + R"("}]})") << false;
        QTest::newRow("escaping file") << QByteArray(
            R"({"id":"m","entry":"index.html","files":[{"path":"../index.html","size":3,"sha256":")"
            + sha + R"("}]})") << false;
        QTest::newRow("bad sha") << QByteArray(
            R"({"id":"m","entry":"index.html","files":[{"path":"index.html","size":3,"sha256":"xyz"}]})")
                                 << false;
        QTest::newRow("negative size") << QByteArray(
            R"({"id":"m","entry":"index.html","files":[{"path":"index.html","size":-1,"sha256":")"
            + sha + R"("}]})") << false;
        QTest::newRow("bad id") << QByteArray(R"({"id":"M!","entry":"index.html","files":[]})")
                                << false;
        // Inside the raw string \n stays a backslash and an n. The JSON parser turns it into a
        // line feed, so the id that gets checked is "m" followed by a line feed.
        QTest::newRow("id with a final line feed") << QByteArray(
            R"({"id":"m\n","entry":"index.html","files":[{"path":"index.html","size":3,"sha256":")"
            + sha + R"("}]})") << false;
        QTest::newRow("sha with a final line feed") << QByteArray(
            R"({"id":"m","entry":"index.html","files":[{"path":"index.html","size":3,"sha256":")"
            + sha + R"(\n"}]})") << false;
    }
    void manifests()
    {
        QFETCH(QByteArray, json);
        QFETCH(bool, valid);
        QString error;
        // A manifest is accepted or refused as a whole. The error text has to agree with the
        // result: empty when there is a manifest, filled in when there is none.
        QCOMPARE(Manifest::parse(json, Manifest::Strictness::Remote, &error).has_value(), valid);
        QCOMPARE(error.isEmpty(), valid);
    }

    void memoryBudget_data()
    {
        QTest::addColumn<bool>("automatic");
        QTest::addColumn<int>("fixed");
        QTest::addColumn<qint64>("total");
        QTest::addColumn<int>("budget");
        // The automatic budget is a quarter of the memory, kept between 512 and 16384. So 16384
        // gives 4096; 1024 would give 256 and is raised to 512; 262144 would give 65536 and is cut
        // to 16384.
        QTest::newRow("auto: a quarter") << true << 0 << qint64(16384) << 4096;
        QTest::newRow("auto: at least 512") << true << 0 << qint64(1024) << 512;
        QTest::newRow("auto: at most 16384") << true << 0 << qint64(262144) << 16384;
        QTest::newRow("fixed") << false << 3072 << qint64(16384) << 3072;
        // A fixed budget is used as it is up to the machine's total: 3072 of 16384 stays, while
        // 8192 on a machine with 4096 becomes 4096.
        QTest::newRow("fixed: not above the machine") << false << 8192 << qint64(4096) << 4096;
    }
    void memoryBudget()
    {
        QFETCH(bool, automatic);
        QFETCH(int, fixed);
        QFETCH(qint64, total);
        QFETCH(int, budget);
        QCOMPARE(SystemInfo::memoryBudgetMb(automatic, fixed, total), budget);
    }

    void versions_data()
    {
        QTest::addColumn<QString>("candidate");
        QTest::addColumn<QString>("current");
        QTest::addColumn<bool>("newer");
        QTest::newRow("patch") << "1.0.1"
                               << "1.0.0" << true;
        // Compared as text, "1.10.0" would sort before "1.9.0", because 1 comes before 9. Compared
        // by number, 10 is above 9 and the candidate is newer.
        QTest::newRow("numeric not text") << "1.10.0"
                                          << "1.9.0" << true;
        // Newer is strict, so the version already in use is not offered again.
        QTest::newRow("same") << "1.0.0"
                              << "1.0.0" << false;
        QTest::newRow("older") << "0.9"
                               << "1.0" << false;
        // A candidate that cannot be read as a version never counts as newer.
        QTest::newRow("not a version") << "latest"
                                       << "1.0" << false;
    }
    void versions()
    {
        QFETCH(QString, candidate);
        QFETCH(QString, current);
        QFETCH(bool, newer);
        QCOMPARE(UpdateService::isNewer(candidate, current), newer);
    }
};

// Nothing here opens a window, so a core application is enough.
QTEST_GUILESS_MAIN(TestBackendUnits)
#include "test_backend_units.moc"
