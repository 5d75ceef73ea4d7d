// Every operation of the backend over HTTP, against the real program, with the
// reply shapes the launcher decodes and the requests it must refuse.
#include "support/backend_process.h"
#include "support/model_source_fixture.h"
#include "support/reply_shapes.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QTest>

using namespace orvy;

using ReplyShapes::Record;

namespace {

QJsonObject sourceSettings(const QString &url, const QString &updateUrl)
{
    return QJsonObject { { QStringLiteral("sources"),
                           QJsonArray {
                               QJsonObject { { QStringLiteral("id"), QStringLiteral("samples") },
                                             { QStringLiteral("url"), url } } } },
                         { QStringLiteral("updateRepository"), updateUrl },
                         { QStringLiteral("language"), QStringLiteral("en") } };
}

} // namespace

class TestBackendApi : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_sourceDir;
    std::unique_ptr<ModelSourceFixture> m_source;
    std::unique_ptr<BackendProcess> m_backend;

    QJsonObject waitForJobState(const QString &jobId, const QString &state)
    {
        QJsonObject found;
        const bool reached = QTest::qWaitFor(
            [&] {
                for (const QJsonValue &v :
                     m_backend->get(QStringLiteral("/api/download/jobs")).json.toArray()) {
                    if (v[QStringLiteral("id")].toString() == jobId)
                        found = v.toObject();
                }
                return found.value(QStringLiteral("state")).toString() == state;
            },
            30000);
        if (!reached)
            qWarning() << "job" << jobId << "ended as" << found;
        return found;
    }

    QJsonObject install(const QString &modelId)
    {
        const HttpResult started = m_backend->post(
            QStringLiteral("/api/download"),
            QJsonObject { { QStringLiteral("sourceId"), QStringLiteral("samples") },
                          { QStringLiteral("modelId"), modelId } });
        return waitForJobState(started.json[QStringLiteral("id")].toString(),
                               QStringLiteral("Completed"));
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_sourceDir.isValid());
        m_source = std::make_unique<ModelSourceFixture>(m_sourceDir.path());
        m_source->addModel(
            QStringLiteral("alpha"),
            { { QStringLiteral("index.html"), "<!doctype html><title>alpha</title>" },
              { QStringLiteral("js/app.js"), "console.log('alpha');" },
              { QStringLiteral("cover.png"), ModelSourceFixture::pngBytes() } });
        m_source->addModel(
            QStringLiteral("beta"),
            { { QStringLiteral("index.html"), "<!doctype html><title>beta</title>" } });
        m_source->writeLauncher(QStringLiteral("9.9.0"), QByteArray("launcher package bytes"));
        m_backend = std::make_unique<BackendProcess>();
        m_backend->writeSettings(sourceSettings(m_source->fileUrl(), m_source->fileUrl()));
        QVERIFY(m_backend->start());
    }

    void everyOperationAnswersInTheLaunchersShape()
    {
        BackendProcess &b = *m_backend;
        HttpResult r = b.get(QStringLiteral("/api/health"));
        QCOMPARE(r.status, 200);
        QCOMPARE(ReplyShapes::problem(r.json, Record::Health), QString());
        QVERIFY(r.json[QStringLiteral("uiAvailable")].toBool());

        r = b.get(QStringLiteral("/api/settings"));
        QCOMPARE(ReplyShapes::problem(r.json, Record::Settings), QString());
        QCOMPARE(r.json[QStringLiteral("sources")][0][QStringLiteral("url")].toString(),
                 m_source->fileUrl());

        r = b.post(QStringLiteral("/api/settings"),
                   QJsonObject { { QStringLiteral("renderFps"), 48 } });
        QCOMPARE(r.status, 200);
        QCOMPARE(ReplyShapes::problem(r.json, Record::Settings), QString());
        QCOMPARE(r.json[QStringLiteral("renderFps")].toInt(), 48);

        r = b.get(QStringLiteral("/api/sources"));
        QCOMPARE(ReplyShapes::listProblem(r.json, Record::Source), QString());

        r = b.get(QStringLiteral("/api/remote/models?force=false"));
        QCOMPARE(r.status, 200);
        QCOMPARE(ReplyShapes::problem(r.json, Record::SourceIndex), QString());
        QCOMPARE(r.json[QStringLiteral("models")].toArray().size(), 2);
        QCOMPARE(r.json[QStringLiteral("fromCache")].toBool(), false);

        r = b.post(QStringLiteral("/api/download"),
                   QJsonObject { { QStringLiteral("sourceId"), QStringLiteral("samples") },
                                 { QStringLiteral("modelId"), QStringLiteral("alpha") } });
        QCOMPARE(r.status, 200);
        QCOMPARE(ReplyShapes::problem(r.json, Record::Job), QString());
        QCOMPARE(r.json[QStringLiteral("name")].toString(), QStringLiteral("Model alpha"));
        QCOMPARE(r.json[QStringLiteral("version")].toString(), QStringLiteral("1.0.0"));
        const QJsonObject done
            = waitForJobState(r.json[QStringLiteral("id")].toString(), QStringLiteral("Completed"));
        QCOMPARE(done.value(QStringLiteral("progress")).toDouble(), 1.0);
        QCOMPARE(
            ReplyShapes::listProblem(b.get(QStringLiteral("/api/download/jobs")).json, Record::Job),
            QString());

        r = b.get(QStringLiteral("/api/remote/models?sourceId=samples&force=false"));
        QCOMPARE(r.json[QStringLiteral("models")][0][QStringLiteral("installed")].toBool(), true);
        QCOMPARE(r.json[QStringLiteral("models")][1][QStringLiteral("installed")].toBool(), false);

        r = b.get(QStringLiteral("/api/models"));
        QCOMPARE(ReplyShapes::listProblem(r.json, Record::Model), QString());
        QCOMPARE(r.json.toArray().size(), 1);
        const QJsonObject model = r.json[0].toObject();
        QCOMPARE(model.value(QStringLiteral("name")).toString(), QStringLiteral("Model alpha"));
        QVERIFY(model.value(QStringLiteral("hasPreview")).toBool());
        QVERIFY(QFileInfo(model.value(QStringLiteral("directory")).toString()
                          + QStringLiteral("/js/app.js"))
                    .isFile());

        // Preview pictures: the token may come in the query, since an image loader sends no
        // headers.
        const QString preview = model.value(QStringLiteral("previewUrl")).toString();
        r = b.send("GET",
                   preview + QStringLiteral("?X-ORVY-UI-Token=") + QString::fromLatin1(b.token()),
                   {}, {}, false);
        QCOMPARE(r.status, 200);
        QCOMPARE(r.contentType, QByteArray("image/png"));
        QCOMPARE(r.body, ModelSourceFixture::pngBytes());
        QCOMPARE(b.send("GET", preview, {}, {}, false).status, 401);
        // Everywhere else the query does not stand in for the header.
        QCOMPARE(
            b.send("GET",
                   QStringLiteral("/api/models?X-ORVY-UI-Token=") + QString::fromLatin1(b.token()),
                   {}, {}, false)
                .status,
            401);

        r = b.post(QStringLiteral("/api/models/alpha/launch"));
        QCOMPARE(r.status, 200);
        QCOMPARE(ReplyShapes::problem(r.json, Record::ActionResult), QString());
        QTRY_COMPARE_WITH_TIMEOUT(b.recordedCalls().size(), 1, 10000);
        const QString call = b.recordedCalls().constLast();
        QVERIFY2(call.contains(QStringLiteral("--fps | 48")), qPrintable(call));
        QVERIFY2(call.contains(QStringLiteral("/model/alpha/index.html?fps=48&memoryMb=")),
                 qPrintable(call));
        QVERIFY2(call.endsWith(QStringLiteral("&lang=en")), qPrintable(call));
        QVERIFY2(call.contains(QStringLiteral("--ui-scale | 100 |")), qPrintable(call));
        QVERIFY2(!call.contains(QStringLiteral("--present-on")), qPrintable(call));

        // Presenting: the same window, full screen on the screen named.
        QCOMPARE(b.post(QStringLiteral("/api/settings"), QJsonObject { { "uiScale", 150 } }).status,
                 200);
        r = b.post(QStringLiteral("/api/models/alpha/launch"),
                   QJsonObject { { QStringLiteral("presentOn"), QStringLiteral("HDMI-1") } });
        QCOMPARE(r.status, 200);
        QTRY_COMPARE_WITH_TIMEOUT(b.recordedCalls().size(), 2, 10000);
        const QString presented = b.recordedCalls().constLast();
        QVERIFY2(presented.contains(QStringLiteral("--ui-scale | 150 | --present-on | HDMI-1 |")),
                 qPrintable(presented));
        QVERIFY2(presented.endsWith(QStringLiteral("&lang=en")), qPrintable(presented));
        // A step of a lesson: the launcher's socket for the presenter's keys too.
        r = b.post(QStringLiteral("/api/models/alpha/launch"),
                   QJsonObject { { QStringLiteral("presentOn"), QStringLiteral("HDMI-1") },
                                 { QStringLiteral("presenterKeys"),
                                   QStringLiteral("/run/user/1000/orvy-presenter-1") } });
        QCOMPARE(r.status, 200);
        QTRY_COMPARE_WITH_TIMEOUT(b.recordedCalls().size(), 3, 10000);
        QVERIFY2(
            b.recordedCalls().constLast().contains(
                "--present-on | HDMI-1 | --presenter-keys | /run/user/1000/orvy-presenter-1 |"),
            qPrintable(b.recordedCalls().constLast()));
        QCOMPARE(b.post(QStringLiteral("/api/settings"), QJsonObject { { "uiScale", 100 } }).status,
                 200);

        r = b.post(
            QStringLiteral("/api/shell/open-folder"),
            QJsonObject { { QStringLiteral("path"), model.value(QStringLiteral("directory")) } });
        QCOMPARE(r.status, 200);
        QCOMPARE(ReplyShapes::problem(r.json, Record::ActionResult), QString());
        QTRY_COMPARE_WITH_TIMEOUT(b.recordedCalls().size(), 4, 10000);
        QCOMPARE(b.recordedCalls().constLast(),
                 model.value(QStringLiteral("directory")).toString());

        r = b.post(
            QStringLiteral("/api/shell/open-url"),
            QJsonObject { { QStringLiteral("url"), QStringLiteral("https://example.org/a?b=c") } });
        QCOMPARE(r.status, 200);
        QTRY_COMPARE_WITH_TIMEOUT(b.recordedCalls().size(), 5, 10000);
        QCOMPARE(b.recordedCalls().constLast(), QStringLiteral("https://example.org/a?b=c"));

        r = b.post(QStringLiteral("/api/download/clear-finished"));
        QCOMPARE(ReplyShapes::problem(r.json, Record::ActionResult), QString());
        QCOMPARE(b.get(QStringLiteral("/api/download/jobs")).json.toArray().size(), 0);

        r = b.post(QStringLiteral("/api/update/check"),
                   QJsonObject { { QStringLiteral("force"), true } });
        QCOMPARE(r.status, 200);
        QCOMPARE(ReplyShapes::problem(r.json, Record::UpdateCheck), QString());
        QCOMPARE(r.json[QStringLiteral("updatedModels")].toInt(), 0);
        QVERIFY(
            r.json[QStringLiteral("launcherMessage")].toString().contains(QStringLiteral("9.9.0")));

        r = b.post(QStringLiteral("/api/launcher/redownload"));
        QCOMPARE(ReplyShapes::problem(r.json, Record::LauncherRedownload), QString());
        QCOMPARE(r.json[QStringLiteral("state")].toString(), QStringLiteral("Ready"));
        QCOMPARE(r.json[QStringLiteral("version")].toString(), QStringLiteral("9.9.0"));
        QVERIFY(
            QFile::exists(b.dataRoot() + QStringLiteral("/launcher/orvy-launcher-9.9.0.tar.gz")));
        r = b.post(QStringLiteral("/api/launcher/redownload"));
        QCOMPARE(r.json[QStringLiteral("state")].toString(), QStringLiteral("UpToDate"));

        r = b.get(QStringLiteral("/api/about"));
        QCOMPARE(ReplyShapes::problem(r.json, Record::About), QString());
        QCOMPARE(r.json[QStringLiteral("sourceLanguage")].toString(), QStringLiteral("C++"));
        QVERIFY(!r.json[QStringLiteral("contributors")].toArray().isEmpty());

        r = b.del(QStringLiteral("/api/models/alpha"));
        QCOMPARE(r.status, 200);
        QCOMPARE(ReplyShapes::problem(r.json, Record::ActionResult), QString());
        QCOMPARE(b.get(QStringLiteral("/api/models")).json.toArray().size(), 0);
        QCOMPARE(b.del(QStringLiteral("/api/models/alpha")).status, 404);
    }

    void corruptLauncherPackageIsRefused()
    {
        QTemporaryDir repo;
        ModelSourceFixture fixture(repo.path());
        fixture.writeLauncher(QStringLiteral("9.9.1"), QByteArray("another package"), true);
        BackendProcess b;
        b.writeSettings(sourceSettings(m_source->fileUrl(), fixture.fileUrl()));
        QVERIFY(b.start());
        const HttpResult r = b.post(QStringLiteral("/api/launcher/redownload"));
        QCOMPARE(r.status, 200);
        QCOMPARE(ReplyShapes::problem(r.json, Record::LauncherRedownload), QString());
        QCOMPARE(r.json[QStringLiteral("state")].toString(), QStringLiteral("Failed"));
        QVERIFY(!r.json[QStringLiteral("message")].toString().isEmpty());
        QVERIFY(
            !QFile::exists(b.dataRoot() + QStringLiteral("/launcher/orvy-launcher-9.9.1.tar.gz")));
    }

    void badRequestsAreRefused_data()
    {
        QTest::addColumn<QByteArray>("request"); // "<METHOD> <path>"
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("credentials"); // ok, none, wrong, foreignHost
        QTest::addColumn<int>("status");

        const QByteArray none;
        QTest::newRow("no token") << QByteArray("GET /api/health") << none << "none" << 401;
        QTest::newRow("wrong token") << QByteArray("GET /api/settings") << none << "wrong" << 401;
        QTest::newRow("foreign Host")
            << QByteArray("GET /api/health") << none << "foreignHost" << 403;
        QTest::newRow("foreign Host with token in query")
            << QByteArray("GET /api/models/alpha/preview") << none << "foreignHost" << 403;
        QTest::newRow("id ..") << QByteArray("POST /api/models/../launch") << none << "ok" << 400;
        QTest::newRow("id ../x") << QByteArray("POST /api/models/../x/launch") << none << "ok"
                                 << 404;
        QTest::newRow("present on a number") << QByteArray("POST /api/models/alpha/launch")
                                             << QByteArray("{\"presentOn\":2}") << "ok" << 400;
        QTest::newRow("present on nothing") << QByteArray("POST /api/models/alpha/launch")
                                            << QByteArray("{\"presentOn\":\"\"}") << "ok" << 400;
        QTest::newRow("presenter keys not a path")
            << QByteArray("POST /api/models/alpha/launch")
            << QByteArray("{\"presenterKeys\":\"orvy-presenter\"}") << "ok" << 400;
        QTest::newRow("presenter keys a number")
            << QByteArray("POST /api/models/alpha/launch") << QByteArray("{\"presenterKeys\":7}")
            << "ok" << 400;
        QTest::newRow("id a/b") << QByteArray("DELETE /api/models/a/b") << none << "ok" << 404;
        QTest::newRow("id %2e%2e")
            << QByteArray("DELETE /api/models/%2e%2e") << none << "ok" << 400;
        QTest::newRow("id a%2Fb") << QByteArray("DELETE /api/models/a%2Fb") << none << "ok" << 400;
        QTest::newRow("id ..%2F..%2Fetc")
            << QByteArray("DELETE /api/models/..%2F..%2Fetc") << none << "ok" << 400;
        QTest::newRow("absolute path id")
            << QByteArray("DELETE /api/models/%2Fetc%2Fpasswd") << none << "ok" << 400;
        QTest::newRow("absolute path segments")
            << QByteArray("DELETE /api/models//etc/passwd") << none << "ok" << 404;
        QTest::newRow("unknown model")
            << QByteArray("POST /api/models/nosuch/launch") << none << "ok" << 404;
        QTest::newRow("unknown job")
            << QByteArray("POST /api/download/nosuch/cancel") << none << "ok" << 404;
        QTest::newRow("unknown route") << QByteArray("GET /api/nothing") << none << "ok" << 404;
        QTest::newRow("outside /api/") << QByteArray("GET /etc/passwd") << none << "ok" << 404;
        QTest::newRow("wrong method") << QByteArray("DELETE /api/settings") << none << "ok" << 405;
        QTest::newRow("oversized body")
            << QByteArray("POST /api/settings") << QByteArray(70 * 1024, ' ') << "ok" << 413;
        QTest::newRow("settings not JSON")
            << QByteArray("POST /api/settings") << QByteArray("{") << "ok" << 400;
        QTest::newRow("settings an array")
            << QByteArray("POST /api/settings") << QByteArray("[]") << "ok" << 400;
        QTest::newRow("renderFps as text") << QByteArray("POST /api/settings")
                                           << QByteArray("{\"renderFps\":\"60\"}") << "ok" << 400;
        QTest::newRow("renderFps fraction") << QByteArray("POST /api/settings")
                                            << QByteArray("{\"renderFps\":59.5}") << "ok" << 400;
        QTest::newRow("renderFps too high")
            << QByteArray("POST /api/settings") << QByteArray("{\"renderFps\":121}") << "ok" << 400;
        QTest::newRow("memoryMb too low")
            << QByteArray("POST /api/settings") << QByteArray("{\"memoryMb\":511}") << "ok" << 400;
        QTest::newRow("downloadLimitKBps negative")
            << QByteArray("POST /api/settings") << QByteArray("{\"downloadLimitKBps\":-1}") << "ok"
            << 400;
        QTest::newRow("downloadLimitKBps too high")
            << QByteArray("POST /api/settings") << QByteArray("{\"downloadLimitKBps\":1000001}")
            << "ok" << 400;
        QTest::newRow("downloadLimitKBps as text")
            << QByteArray("POST /api/settings") << QByteArray("{\"downloadLimitKBps\":\"512\"}")
            << "ok" << 400;
        QTest::newRow("memoryAuto as number")
            << QByteArray("POST /api/settings") << QByteArray("{\"memoryAuto\":1}") << "ok" << 400;
        QTest::newRow("unknown language") << QByteArray("POST /api/settings")
                                          << QByteArray("{\"language\":\"fr\"}") << "ok" << 400;
        QTest::newRow("unknown theme") << QByteArray("POST /api/settings")
                                       << QByteArray("{\"theme\":\"blue\"}") << "ok" << 400;
        QTest::newRow("unknown contrast") << QByteArray("POST /api/settings")
                                          << QByteArray("{\"contrast\":\"extra\"}") << "ok" << 400;
        QTest::newRow("contrast as flag")
            << QByteArray("POST /api/settings") << QByteArray("{\"contrast\":true}") << "ok" << 400;
        QTest::newRow("proxy as flag")
            << QByteArray("POST /api/settings") << QByteArray("{\"proxy\":true}") << "ok" << 400;
        QTest::newRow("proxy without a port")
            << QByteArray("POST /api/settings")
            << QByteArray("{\"proxy\":\"http://proxy.example\"}") << "ok" << 400;
        QTest::newRow("proxy of another kind")
            << QByteArray("POST /api/settings")
            << QByteArray("{\"proxy\":\"ftp://proxy.example:21\"}") << "ok" << 400;
        QTest::newRow("proxy a PAC file")
            << QByteArray("POST /api/settings")
            << QByteArray("{\"proxy\":\"http://wpad.example:80/wpad.dat\"}") << "ok" << 400;
        QTest::newRow("uiScale between steps")
            << QByteArray("POST /api/settings") << QByteArray("{\"uiScale\":110}") << "ok" << 400;
        QTest::newRow("uiScale too high")
            << QByteArray("POST /api/settings") << QByteArray("{\"uiScale\":225}") << "ok" << 400;
        QTest::newRow("uiScale as text") << QByteArray("POST /api/settings")
                                         << QByteArray("{\"uiScale\":\"150\"}") << "ok" << 400;
        QTest::newRow("unknown setting") << QByteArray("POST /api/settings")
                                         << QByteArray("{\"modelRoot\":\"/tmp\"}") << "ok" << 400;
        QTest::newRow("download ids as numbers")
            << QByteArray("POST /api/download") << QByteArray("{\"sourceId\":1,\"modelId\":2}")
            << "ok" << 400;
        QTest::newRow("download id ../x")
            << QByteArray("POST /api/download")
            << QByteArray("{\"sourceId\":\"samples\",\"modelId\":\"../x\"}") << "ok" << 400;
        QTest::newRow("download unknown source")
            << QByteArray("POST /api/download")
            << QByteArray("{\"sourceId\":\"nope\",\"modelId\":\"alpha\"}") << "ok" << 404;
        QTest::newRow("open folder outside") << QByteArray("POST /api/shell/open-folder")
                                             << QByteArray("{\"path\":\"/etc\"}") << "ok" << 403;
        QTest::newRow("open folder relative") << QByteArray("POST /api/shell/open-folder")
                                              << QByteArray("{\"path\":\"../..\"}") << "ok" << 404;
        QTest::newRow("open folder path missing")
            << QByteArray("POST /api/shell/open-folder") << QByteArray("{\"folder\":\"/tmp\"}")
            << "ok" << 400;
        QTest::newRow("open file url")
            << QByteArray("POST /api/shell/open-url")
            << QByteArray("{\"url\":\"file:///etc/passwd\"}") << "ok" << 400;
        QTest::newRow("open javascript url")
            << QByteArray("POST /api/shell/open-url")
            << QByteArray("{\"url\":\"javascript:alert(1)\"}") << "ok" << 400;
        QTest::newRow("open url as number")
            << QByteArray("POST /api/shell/open-url") << QByteArray("{\"url\":5}") << "ok" << 400;
        QTest::newRow("lessons without token")
            << QByteArray("GET /api/lessons") << none << "none" << 401;
        QTest::newRow("teacher unlock from a foreign Host")
            << QByteArray("POST /api/teacher/unlock") << QByteArray("{\"pin\":\"1234\"}")
            << "foreignHost" << 403;
        QTest::newRow("lesson not JSON")
            << QByteArray("POST /api/lessons") << QByteArray("{") << "ok" << 400;
        QTest::newRow("oversized lesson")
            << QByteArray("POST /api/lessons") << QByteArray(70 * 1024, ' ') << "ok" << 413;
        QTest::newRow("unknown lesson")
            << QByteArray("GET /api/lessons/nosuch/ready") << none << "ok" << 404;
        QTest::newRow("teacher PIN too short")
            << QByteArray("PUT /api/teacher/pin") << QByteArray("{\"pin\":\"12\"}") << "ok" << 400;
        QTest::newRow("update force as text") << QByteArray("POST /api/update/check")
                                              << QByteArray("{\"force\":\"yes\"}") << "ok" << 400;
    }

    void badRequestsAreRefused()
    {
        QFETCH(QByteArray, request);
        QFETCH(QByteArray, body);
        QFETCH(QString, credentials);
        QFETCH(int, status);
        BackendProcess &b = *m_backend;
        const int callsBefore = b.recordedCalls().size();
        const QByteArray settingsBefore = b.get(QStringLiteral("/api/settings")).body;

        const QByteArray port
            = QUrl(b.baseUrl()).port() > 0 ? QByteArray::number(QUrl(b.baseUrl()).port()) : "";
        QByteArray head = request + " HTTP/1.1\r\n";
        head += credentials == u"foreignHost" ? "Host: attacker.example:" + port + "\r\n"
                                              : "Host: 127.0.0.1:" + port + "\r\n";
        if (credentials == u"ok" || credentials == u"foreignHost")
            head += "X-ORVY-UI-Token: " + b.token() + "\r\n";
        else if (credentials == u"wrong")
            head += "X-ORVY-UI-Token: "
                + QByteArray(b.token()).replace(0, 1, b.token().startsWith('a') ? "b" : "a")
                + "\r\n";
        head += "Content-Type: application/json\r\nContent-Length: "
            + QByteArray::number(body.size()) + "\r\nConnection: close\r\n\r\n";

        const HttpResult r = b.sendRaw(head + body);
        QCOMPARE(r.status, status);
        QVERIFY2(!r.json[QStringLiteral("message")].toString().isEmpty(), r.body.constData());
        QCOMPARE(b.recordedCalls().size(), callsBefore);
        QCOMPARE(b.get(QStringLiteral("/api/settings")).body, settingsBefore);
    }

    void deleteRemovesOnlyTheModelsFolder()
    {
        BackendProcess &b = *m_backend;
        const QString modelRoot = b.dataRoot() + QStringLiteral("/model");
        const QString keep = b.home() + QStringLiteral("/keep");
        QVERIFY(QDir().mkpath(keep));
        QFile keepFile(keep + QStringLiteral("/precious.txt"));
        QVERIFY(keepFile.open(QIODevice::WriteOnly));
        keepFile.write("keep me");
        keepFile.close();
        QVERIFY(QDir().mkpath(modelRoot + QStringLiteral("/gamma/sub")));
        QFile manifest(modelRoot + QStringLiteral("/gamma/gamma.json"));
        QVERIFY(manifest.open(QIODevice::WriteOnly));
        manifest.write("{\"id\":\"gamma\",\"name\":\"伽马\",\"version\":\"1\"}");
        manifest.close();
        QVERIFY(QFile::link(keep, modelRoot + QStringLiteral("/gamma/sub/link-out")));
        QFile sibling(modelRoot + QStringLiteral("/gamma-notes.txt"));
        QVERIFY(sibling.open(QIODevice::WriteOnly));
        sibling.close();

        QCOMPARE(b.del(QStringLiteral("/api/models/gamma")).status, 200);
        QVERIFY(!QFileInfo::exists(modelRoot + QStringLiteral("/gamma")));
        QVERIFY(QFileInfo::exists(keep + QStringLiteral("/precious.txt")));
        QVERIFY(QFileInfo::exists(modelRoot + QStringLiteral("/gamma-notes.txt")));

        // A model folder that is itself a link to a folder elsewhere.
        QFile outsideManifest(keep + QStringLiteral("/delta.json"));
        QVERIFY(outsideManifest.open(QIODevice::WriteOnly));
        outsideManifest.write("{\"id\":\"delta\",\"name\":\"d\"}");
        outsideManifest.close();
        QVERIFY(QFile::link(keep, modelRoot + QStringLiteral("/delta")));
        QCOMPARE(b.del(QStringLiteral("/api/models/delta")).status, 200);
        QVERIFY(!QFileInfo(modelRoot + QStringLiteral("/delta")).isSymLink());
        QVERIFY(QFileInfo::exists(keep + QStringLiteral("/precious.txt")));
        QVERIFY(QFileInfo::exists(keep + QStringLiteral("/delta.json")));
    }

    void handMadeFoldersCountAndBrokenOnesAreSkipped()
    {
        BackendProcess &b = *m_backend;
        const QString modelRoot = b.dataRoot() + QStringLiteral("/model");
        const QList<QPair<QString, QByteArray>> folders {
            { QStringLiteral("by-hand"),
              "{\"id\":\"by-hand\",\"name\":\"手工\",\"nameEn\":\"By "
              "hand\",\"version\":\"2.0\",\"entry\":\"index.html\"}" },
            { QStringLiteral("broken"), "{ not json" },
            { QStringLiteral("other-id"), "{\"id\":\"someone-else\",\"name\":\"x\"}" },
            { QStringLiteral("escapes"),
              "{\"id\":\"escapes\",\"name\":\"x\",\"entry\":\"../../etc/passwd\"}" }
        };
        for (const auto &[id, json] : folders) {
            QVERIFY(QDir().mkpath(modelRoot + u'/' + id));
            QFile f(modelRoot + u'/' + id + u'/' + id + QStringLiteral(".json"));
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(json);
        }
        const HttpResult r = b.get(QStringLiteral("/api/models"));
        QCOMPARE(r.status, 200);
        QCOMPARE(ReplyShapes::listProblem(r.json, Record::Model), QString());
        QStringList ids;
        for (const QJsonValue &v : r.json.toArray())
            ids.append(v[QStringLiteral("id")].toString());
        QCOMPARE(ids, QStringList { QStringLiteral("by-hand") });
        QCOMPARE(r.json[0][QStringLiteral("name")].toString(), QStringLiteral("By hand"));
        // Its entry page is missing, which launching reports instead of opening nothing.
        QCOMPARE(b.post(QStringLiteral("/api/models/by-hand/launch")).status, 409);
        for (const auto &folder : folders)
            QDir(modelRoot + u'/' + folder.first).removeRecursively();
    }

    void settingsSurviveARestartAndTheEndpointFileIsPrivate()
    {
        BackendProcess b;
        b.writeSettings(sourceSettings(m_source->fileUrl(), m_source->fileUrl()));
        QVERIFY(b.start());
        const QString endpoint = b.dataRoot() + QStringLiteral("/ui-backend.json");
        QCOMPARE(QFileInfo(endpoint).permissions()
                     & (QFileDevice::ReadGroup | QFileDevice::ReadOther | QFileDevice::WriteGroup
                        | QFileDevice::WriteOther),
                 QFileDevice::Permissions());
        QVERIFY(QFileInfo(endpoint).permissions().testFlag(QFileDevice::ReadOwner));

        const QList<QPair<QString, QJsonValue>> patch {
            { QStringLiteral("language"), QStringLiteral("zh-CN") },
            { QStringLiteral("theme"), QStringLiteral("dark") },
            { QStringLiteral("renderFps"), 72 },
            { QStringLiteral("memoryMb"), 4096 },
            { QStringLiteral("memoryAuto"), false },
            { QStringLiteral("autoUpdateOnStartup"), false },
            { QStringLiteral("contrast"), QStringLiteral("high") },
            { QStringLiteral("proxy"), QStringLiteral("http://127.0.0.1:3128") },
            { QStringLiteral("downloadLimitKBps"), 2048 },
            { QStringLiteral("uiScale"), 175 }
        };
        for (const auto &[name, value] : patch)
            QCOMPARE(
                b.post(QStringLiteral("/api/settings"), QJsonObject { { name, value } }).status,
                200);
        // Replies now speak Chinese, the language just chosen.
        QVERIFY(b.send("GET", QStringLiteral("/api/health"), {}, {}, false)
                    .json[QStringLiteral("message")]
                    .toString()
                    .contains(QStringLiteral("令牌")));

        QCOMPARE(b.terminate(), 0);
        QVERIFY(!QFile::exists(endpoint));
        QVERIFY(QJsonDocument::fromJson([&] {
                    QFile f(b.dataRoot() + QStringLiteral("/settings.json"));
                    f.open(QIODevice::ReadOnly);
                    return f.readAll();
                }())
                    .isObject());

        QVERIFY(b.start());
        const HttpResult r = b.get(QStringLiteral("/api/settings"));
        for (const auto &[name, value] : patch)
            QCOMPARE(r.json[name], value);
        QCOMPARE(r.json[QStringLiteral("memoryBudgetMb")].toInt(), 4096);
        QCOMPARE(b.terminate(), 0);
    }
};

QTEST_GUILESS_MAIN(TestBackendApi)
#include "test_backend_api.moc"
