// Finding the backend: the base URL from the environment, the endpoint file
// and its rules, the candidate roots, the debug log, the session token and
// rediscovery.
#include "discovery_fixture.h"

#include "core/api/api_client.h"
#include "core/api/api_client_test_access.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QtTest>

using namespace orvy;

namespace {

const QString kDefault = QStringLiteral("http://127.0.0.1:17890");

QByteArray json(const QJsonObject &object)
{
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

QByteArray endpointJson(int port, const QString &token = {})
{
    QJsonObject object { { QStringLiteral("url"),
                           QStringLiteral("http://127.0.0.1:%1").arg(port) } };
    if (!token.isEmpty())
        object.insert(QStringLiteral("token"), token);
    return json(object);
}

} // namespace

class TestApiDiscovery : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<DiscoveryFixture> m_fixture;

private Q_SLOTS:
    void init()
    {
        m_fixture = std::make_unique<DiscoveryFixture>();
        QVERIFY(m_fixture->isValid());
        const QString stray = m_fixture->strayEndpointFile();
        if (!stray.isEmpty())
            QSKIP(qPrintable(QStringLiteral("an endpoint file lies beside the test program: ")
                             + stray));
    }

    void cleanup() { m_fixture.reset(); }

    void defaultBaseUrl_data()
    {
        // A null array leaves the variable unset; an empty one sets it empty.
        QTest::addColumn<QByteArray>("baseUrlEnv");
        QTest::addColumn<QByteArray>("portEnv");
        QTest::addColumn<QByteArray>("endpointFile");
        QTest::addColumn<QString>("expected");

        QTest::newRow("nothing anywhere")
            << QByteArray() << QByteArray() << QByteArray() << kDefault;
        QTest::newRow("base url verbatim, trailing slash kept")
            << QByteArray("http://127.0.0.1:5000/") << QByteArray() << QByteArray()
            << QStringLiteral("http://127.0.0.1:5000/");
        QTest::newRow("base url of any form") << QByteArray("not a url at all") << QByteArray("1")
                                              << QByteArray() << QStringLiteral("not a url at all");
        QTest::newRow("empty base url falls through to the port")
            << QByteArray("") << QByteArray("17999") << QByteArray()
            << QStringLiteral("http://127.0.0.1:17999");
        QTest::newRow("port 0 accepted") << QByteArray() << QByteArray("0") << QByteArray()
                                         << QStringLiteral("http://127.0.0.1:0");
        QTest::newRow("port 70000 accepted") << QByteArray() << QByteArray("70000") << QByteArray()
                                             << QStringLiteral("http://127.0.0.1:70000");
        QTest::newRow("port not a number")
            << QByteArray() << QByteArray("12ab") << QByteArray() << kDefault;
        QTest::newRow("port wins over the file")
            << QByteArray() << QByteArray("18000") << endpointJson(18001)
            << QStringLiteral("http://127.0.0.1:18000");
        QTest::newRow("file") << QByteArray() << QByteArray() << endpointJson(18001)
                              << QStringLiteral("http://127.0.0.1:18001");
    }

    void defaultBaseUrl()
    {
        QFETCH(QByteArray, baseUrlEnv);
        QFETCH(QByteArray, portEnv);
        QFETCH(QByteArray, endpointFile);
        QFETCH(QString, expected);
        if (!baseUrlEnv.isNull())
            m_fixture->setEnv("ORVY_UI_BASE_URL", baseUrlEnv);
        if (!portEnv.isNull())
            m_fixture->setEnv("ORVY_UI_PORT", portEnv);
        if (!endpointFile.isNull())
            QVERIFY(DiscoveryFixture::writeEndpoint(m_fixture->home(), endpointFile));

        QCOMPARE(OrvyApi::defaultBaseUrl(), expected);
        QCOMPARE(OrvyApi(OrvyApi::defaultBaseUrl()).baseUrl(), expected);
    }

    void endpointFile_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<qint64>("ageSeconds");
        QTest::addColumn<QString>("url"); // empty: no endpoint
        QTest::addColumn<QString>("token"); // null: no token

        const auto object = [](std::initializer_list<QPair<QString, QJsonValue>> members) {
            QJsonObject result;
            for (const auto &[key, value] : members)
                result.insert(key, value);
            return json(result);
        };
        const QString none;
        const QString p17891 = QStringLiteral("http://127.0.0.1:17891");

        QTest::newRow("loopback url and token")
            << object({ { "url", "http://127.0.0.1:18123" }, { "token", "t0k" } }) << qint64(0)
            << QStringLiteral("http://127.0.0.1:18123") << QStringLiteral("t0k");
        QTest::newRow("url names the host, port used")
            << object({ { "url", "http://localhost:17890" }, { "port", 17891 } }) << qint64(0)
            << p17891 << none;
        QTest::newRow("https url, port used")
            << object({ { "url", "https://127.0.0.1:17890" }, { "port", 17891 } }) << qint64(0)
            << p17891 << none;
        QTest::newRow("url leading to another host, port used")
            << object({ { "url", "http://127.0.0.1:4012@example.org" }, { "port", 17891 } })
            << qint64(0) << p17891 << none;
        QTest::newRow("url leading to another host, no port")
            << object({ { "url", "http://127.0.0.1:4012@2" } }) << qint64(0) << QString() << none;
        QTest::newRow("loopback url with a path, port used")
            << object({ { "url", "http://127.0.0.1:18123/elsewhere" }, { "port", 17891 } })
            << qint64(0) << p17891 << none;
        QTest::newRow("url not a string, port used")
            << object({ { "url", 5 }, { "port", 17891 } }) << qint64(0) << p17891 << none;
        QTest::newRow("port truncated")
            << object({ { "port", 17891.9 } }) << qint64(0) << p17891 << none;
        QTest::newRow("port 1") << object({ { "port", 1 } }) << qint64(0)
                                << QStringLiteral("http://127.0.0.1:1") << none;
        QTest::newRow("port 65535") << object({ { "port", 65535 } }) << qint64(0)
                                    << QStringLiteral("http://127.0.0.1:65535") << none;
        QTest::newRow("port 0 rejected")
            << object({ { "port", 0 } }) << qint64(0) << QString() << none;
        QTest::newRow("port 70000 rejected")
            << object({ { "port", 70000 } }) << qint64(0) << QString() << none;
        QTest::newRow("port as a string")
            << object({ { "port", "17890" } }) << qint64(0) << QString() << none;
        QTest::newRow("neither url nor port")
            << object({ { "token", "t" } }) << qint64(0) << QString() << none;
        QTest::newRow("empty token is no token")
            << object({ { "port", 17891 }, { "token", "" } }) << qint64(0) << p17891 << none;
        QTest::newRow("token not a string is no token")
            << object({ { "port", 17891 }, { "token", 42 } }) << qint64(0) << p17891 << none;
        QTest::newRow("23 h 59 min old: used")
            << object({ { "port", 17891 } }) << qint64(23 * 3600 + 59 * 60) << p17891 << none;
        QTest::newRow("24 h old: skipped")
            << object({ { "port", 17891 } }) << qint64(24 * 3600) << QString() << none;
        QTest::newRow("modified in the future: fresh")
            << object({ { "port", 17891 } }) << qint64(-5 * 3600) << p17891 << none;
        QTest::newRow("top level is a list")
            << QByteArray("[{\"port\": 17891}]") << qint64(0) << QString() << none;
        QTest::newRow("not JSON") << QByteArray("{\"port\": 17891") << qint64(0) << QString()
                                  << none;
        QTest::newRow("empty file") << QByteArray("") << qint64(0) << QString() << none;
    }

    void endpointFile()
    {
        QFETCH(QByteArray, content);
        QFETCH(qint64, ageSeconds);
        QFETCH(QString, url);
        QFETCH(QString, token);
        QVERIFY(DiscoveryFixture::writeEndpoint(m_fixture->home(), content, ageSeconds));

        const auto endpoint = OrvyApiTestAccess::readEndpointFile();
        QCOMPARE(endpoint.has_value(), !url.isEmpty());
        QCOMPARE(OrvyEndpointDiscovery::cachedEndpoint().has_value(), !url.isEmpty());
        if (!endpoint)
            return;
        QCOMPARE(endpoint->url, url);
        QCOMPARE(endpoint->token.has_value(), !token.isNull());
        if (endpoint->token)
            QCOMPARE(*endpoint->token, token);
    }

    void firstUsableRootWins()
    {
        QVERIFY(DiscoveryFixture::writeEndpoint(m_fixture->home(), endpointJson(18001)));
        QVERIFY(
            DiscoveryFixture::writeEndpoint(m_fixture->workingDirectory(), endpointJson(18002)));
        QCOMPARE(OrvyApiTestAccess::readEndpointFile()->url,
                 QStringLiteral("http://127.0.0.1:18001"));

        // A stale file in the first root hands over to the next one.
        QVERIFY(DiscoveryFixture::writeEndpoint(m_fixture->home(), endpointJson(18001), 25 * 3600));
        QCOMPARE(OrvyApiTestAccess::readEndpointFile(true)->url,
                 QStringLiteral("http://127.0.0.1:18002"));
    }

    void cacheAnswersUntilRefresh()
    {
        QVERIFY(DiscoveryFixture::writeEndpoint(m_fixture->home(), endpointJson(18001)));
        QCOMPARE(OrvyApiTestAccess::readEndpointFile()->url,
                 QStringLiteral("http://127.0.0.1:18001"));
        const qsizetype linesAfterScan = m_fixture->debugLogLines().size();

        QVERIFY(DiscoveryFixture::writeEndpoint(m_fixture->home(), endpointJson(18002)));
        QCOMPARE(OrvyApiTestAccess::readEndpointFile()->url,
                 QStringLiteral("http://127.0.0.1:18001"));
        QCOMPARE(m_fixture->debugLogLines().size(), linesAfterScan); // the disk was not touched
        QCOMPARE(OrvyApiTestAccess::readEndpointFile(true)->url,
                 QStringLiteral("http://127.0.0.1:18002"));

        // A scan that finds nothing empties the cache.
        QVERIFY(QFile::remove(m_fixture->home() + QStringLiteral("/.ORVY/ui-backend.json")));
        QVERIFY(!OrvyApiTestAccess::readEndpointFile(true));
        QVERIFY(!OrvyEndpointDiscovery::cachedEndpoint());
    }

    void candidateRoots_data()
    {
        QTest::addColumn<QString>(
            "homeSuffix"); // appended to the working directory; "/" alone means the root
        QTest::addColumn<QString>("expectedFirst");
        QTest::addColumn<bool>("homeListedApart");

        QTest::newRow("home equals the working directory but for a trailing slash")
            << QStringLiteral("/") << QString() << false;
        QTest::newRow("home with two trailing slashes keeps one")
            << QStringLiteral("//") << QStringLiteral("/") << true;
    }

    void candidateRoots()
    {
        QFETCH(QString, homeSuffix);
        QFETCH(QString, expectedFirst);
        QFETCH(bool, homeListedApart);
        const QString cwd = QDir::currentPath();
        m_fixture->setEnv("ORVY_UI_HOME", (cwd + homeSuffix).toUtf8());

        QStringList roots = OrvyApiTestAccess::candidateRoots();
        QCOMPARE(roots.first(), cwd + expectedFirst);
        QCOMPARE(roots.count(cwd), 1);
        QCOMPARE(roots.indexOf(cwd), homeListedApart ? 1 : 0);
        QCOMPARE(roots.removeDuplicates(), 0);
    }

    void candidateRootsWalkUpFromTheProgram()
    {
        m_fixture->setEnv("ORVY_UI_HOME", QByteArray());
        QStringList expected { QDir::currentPath() };
        QDir directory(
            QFileInfo(QFileInfo(QCoreApplication::applicationFilePath()).canonicalFilePath())
                .absolutePath());
        for (int i = 0; i < 4; ++i) {
            QString path = directory.absolutePath();
            if (path.endsWith(QLatin1Char('/')))
                path.chop(1);
            if (!expected.contains(path))
                expected.append(path);
            if (!directory.cdUp())
                break;
        }
        QCOMPARE(OrvyApiTestAccess::candidateRoots(), expected);
    }

    void fileSystemRootBecomesEmptyRoot()
    {
        m_fixture->setEnv("ORVY_UI_HOME", QByteArray("/"));
        QCOMPARE(OrvyApiTestAccess::candidateRoots().first(), QString());
        OrvyApiTestAccess::readEndpointFile();
        QCOMPARE(m_fixture->debugLogLines().first(),
                 QStringLiteral("[api] 检查: /.ORVY/ui-backend.json (exists=%1)")
                     .arg(QFileInfo::exists(QStringLiteral("/.ORVY/ui-backend.json"))
                              ? QStringLiteral("true")
                              : QStringLiteral("false")));
    }

    void debugLogOneLinePerRootAndScan()
    {
        const QStringList roots = OrvyApiTestAccess::candidateRoots();
        QStringList expectedScan;
        for (const QString &root : roots)
            expectedScan.append(QStringLiteral("[api] 检查: ") + root
                                + QStringLiteral("/.ORVY/ui-backend.json (exists=false)"));

        // Construction scans once; the first token use scans again, since a
        // failed scan is not remembered.
        OrvyApi api(OrvyApi::defaultBaseUrl());
        QCOMPARE(api.baseUrl(), kDefault);
        QCOMPARE(m_fixture->debugLogLines(), expectedScan);
        QVERIFY(OrvyApiTestAccess::authHeaders().isEmpty());
        QVERIFY(!OrvyApi::hasSessionToken());
        QCOMPARE(m_fixture->debugLogLines(), expectedScan + expectedScan);

        // A found file ends the scan at its root.
        QVERIFY(
            DiscoveryFixture::writeEndpoint(m_fixture->workingDirectory(), endpointJson(18001)));
        OrvyApiTestAccess::readEndpointFile();
        const QStringList lines = m_fixture->debugLogLines().mid(2 * roots.size());
        QCOMPARE(lines.size(), 2);
        QCOMPARE(lines.at(1),
                 QStringLiteral("[api] 检查: ") + m_fixture->workingDirectory()
                     + QStringLiteral("/.ORVY/ui-backend.json (exists=true)"));
    }

    void twoRootsDifferingByTrailingSlashExaminedOnce()
    {
        m_fixture->setEnv("ORVY_UI_HOME", (QDir::currentPath() + QLatin1Char('/')).toUtf8());
        OrvyApiTestAccess::readEndpointFile();
        const QString cwdFile = QDir::currentPath() + QStringLiteral("/.ORVY/ui-backend.json");
        const QStringList lines = m_fixture->debugLogLines();
        QCOMPARE(lines.filter(cwdFile).size(), 1);
        QCOMPARE(lines.size(), OrvyApiTestAccess::candidateRoots().size());
    }

    void unwritableDebugLogIsIgnored()
    {
        m_fixture->setEnv("TMPDIR",
                          (m_fixture->home() + QStringLiteral("/missing/folder")).toUtf8());
        QVERIFY(
            DiscoveryFixture::writeEndpoint(m_fixture->workingDirectory(), endpointJson(18001)));
        QCOMPARE(OrvyApiTestAccess::readEndpointFile()->url,
                 QStringLiteral("http://127.0.0.1:18001"));
    }

    void sessionToken_data()
    {
        QTest::addColumn<QByteArray>("tokenEnv"); // null: unset
        QTest::addColumn<QString>("fileToken"); // empty: none in the file
        QTest::addColumn<QString>("beforeRediscovery"); // null: no token
        QTest::addColumn<QString>("afterRediscovery");

        QTest::newRow("environment, then the file's token")
            << QByteArray("env-token") << QStringLiteral("file-token")
            << QStringLiteral("env-token") << QStringLiteral("file-token");
        QTest::newRow("environment stays when the file has none")
            << QByteArray("env-token") << QString() << QStringLiteral("env-token")
            << QStringLiteral("env-token");
        QTest::newRow("empty environment variable is unset")
            << QByteArray("") << QStringLiteral("file-token") << QStringLiteral("file-token")
            << QStringLiteral("file-token");
        QTest::newRow("file only") << QByteArray() << QStringLiteral("file-token")
                                   << QStringLiteral("file-token") << QStringLiteral("file-token");
        QTest::newRow("none anywhere") << QByteArray() << QString() << QString() << QString();
    }

    void sessionToken()
    {
        QFETCH(QByteArray, tokenEnv);
        QFETCH(QString, fileToken);
        QFETCH(QString, beforeRediscovery);
        QFETCH(QString, afterRediscovery);
        if (!tokenEnv.isNull())
            m_fixture->setEnv("ORVY_UI_TOKEN", tokenEnv);
        QVERIFY(DiscoveryFixture::writeEndpoint(m_fixture->home(), endpointJson(18001, fileToken)));

        const auto headerValue = [] {
            const OrvyHeaders headers = OrvyApiTestAccess::authHeaders();
            return headers.isEmpty() ? QString() : QString::fromUtf8(headers.first().second);
        };
        OrvyApi api(OrvyApi::defaultBaseUrl());
        QCOMPARE(headerValue(), beforeRediscovery);
        QCOMPARE(OrvyApi::hasSessionToken(), !beforeRediscovery.isNull());
        api.rediscover();
        QCOMPARE(headerValue(), afterRediscovery);
    }

    void rediscover_data()
    {
        QTest::addColumn<QByteArray>("baseUrlEnv");
        QTest::addColumn<QByteArray>("fileBefore"); // null: no file
        QTest::addColumn<QByteArray>("fileAfter");
        QTest::addColumn<bool>("changed");
        QTest::addColumn<QString>("baseUrlAfter");

        const QString p1 = QStringLiteral("http://127.0.0.1:18001");
        const QString p2 = QStringLiteral("http://127.0.0.1:18002");
        const QByteArray env("http://127.0.0.1:5000");
        QTest::newRow("nothing changed")
            << QByteArray() << endpointJson(18001, "a") << endpointJson(18001, "a") << false << p1;
        QTest::newRow("backend moved to another port")
            << QByteArray() << endpointJson(18001, "a") << endpointJson(18002, "a") << true << p2;
        QTest::newRow("token changed")
            << QByteArray() << endpointJson(18001, "a") << endpointJson(18001, "b") << true << p1;
        QTest::newRow("file gone")
            << QByteArray() << endpointJson(18001, "a") << QByteArray() << true << kDefault;
        QTest::newRow("file appeared")
            << QByteArray() << QByteArray() << endpointJson(18002) << true << p2;
        QTest::newRow("no file at all")
            << QByteArray() << QByteArray() << QByteArray() << false << kDefault;
        QTest::newRow("environment address; endpoint moved")
            << env << endpointJson(18001) << endpointJson(18002) << true
            << QString::fromLatin1(env);
        QTest::newRow("environment address; nothing changed")
            << env << endpointJson(18001) << endpointJson(18001) << false
            << QString::fromLatin1(env);
    }

    void rediscover()
    {
        QFETCH(QByteArray, baseUrlEnv);
        QFETCH(QByteArray, fileBefore);
        QFETCH(QByteArray, fileAfter);
        QFETCH(bool, changed);
        QFETCH(QString, baseUrlAfter);
        const QString file = m_fixture->home() + QStringLiteral("/.ORVY/ui-backend.json");
        if (!baseUrlEnv.isNull())
            m_fixture->setEnv("ORVY_UI_BASE_URL", baseUrlEnv);
        if (!fileBefore.isNull())
            QVERIFY(DiscoveryFixture::writeEndpoint(m_fixture->home(), fileBefore));

        OrvyApi api(OrvyApi::defaultBaseUrl());
        OrvyApiTestAccess::authHeaders(); // a request was made: the token is in use

        QFile::remove(file);
        if (!fileAfter.isNull())
            QVERIFY(DiscoveryFixture::writeEndpoint(m_fixture->home(), fileAfter));
        QCOMPARE(api.rediscover(), changed);
        QCOMPARE(api.baseUrl(), baseUrlAfter);
        QCOMPARE(api.rediscover(), false); // and once settled, nothing more changes
    }

    void previewUrl_data()
    {
        QTest::addColumn<QByteArray>("tokenEnv");
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("expected"); // after the base URL

        QTest::newRow("no token: plain join")
            << QByteArray() << QStringLiteral("/api/models/a/preview?x=a b")
            << QStringLiteral("/api/models/a/preview?x=a b");
        QTest::newRow("token added") << QByteArray("tok") << QStringLiteral("/api/models/a/preview")
                                     << QStringLiteral("/api/models/a/preview?X-ORVY-UI-Token=tok");
        QTest::newRow("existing query kept")
            << QByteArray("tok") << QStringLiteral("/p?size=small&v=2")
            << QStringLiteral("/p?size=small&v=2&X-ORVY-UI-Token=tok");
        QTest::newRow("token of the same name replaced")
            << QByteArray("tok") << QStringLiteral("/p?X-ORVY-UI-Token=old&size=1")
            << QStringLiteral("/p?size=1&X-ORVY-UI-Token=tok");
        QTest::newRow("reserved characters in the token escaped")
            << QByteArray("a+b&c=d%") << QStringLiteral("/p")
            << QStringLiteral("/p?X-ORVY-UI-Token=a%2Bb%26c%3Dd%25");
    }

    void previewUrl()
    {
        QFETCH(QByteArray, tokenEnv);
        QFETCH(QString, path);
        QFETCH(QString, expected);
        if (!tokenEnv.isNull())
            m_fixture->setEnv("ORVY_UI_TOKEN", tokenEnv);
        const QString base = QStringLiteral("http://127.0.0.1:18005");
        OrvyApi api(base);
        ModelInfo model;
        model.previewUrl = path;
        QCOMPARE(api.previewUrl(model), base + expected);
    }
};

QTEST_GUILESS_MAIN(TestApiDiscovery)
#include "test_api_discovery.moc"
