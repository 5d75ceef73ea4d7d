// Measures how fast orvy-backend downloads a model compared with curl fetching
// the same files from the same local server, and prints the ratio.
#include "support/backend_process.h"
#include "support/file_http_server.h"
#include "support/model_source_fixture.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QJsonArray>
#include <QJsonObject>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTest>

#include <cstdio>

namespace orvy {

namespace {

constexpr int kFiles = 4;
constexpr qsizetype kFileBytes = 64 * 1024 * 1024;
constexpr int kRounds = 5;

QByteArray randomBytes(qsizetype size, quint32 seed)
{
    QByteArray bytes(size, Qt::Uninitialized);
    QRandomGenerator(seed).fillRange(reinterpret_cast<quint32 *>(bytes.data()), size / 4);
    return bytes;
}

// Runs curl once per file, one after another, keeping the event loop (and so the
// server) running meanwhile. Returns the seconds taken, or a negative number.
double timeCurl(const QString &baseUrl, const QString &outDir)
{
    QElapsedTimer clock;
    clock.start();
    for (int i = 0; i < kFiles; ++i) {
        QProcess curl;
        QEventLoop loop;
        QObject::connect(&curl, &QProcess::finished, &loop, &QEventLoop::quit);
        curl.start(QStringLiteral("curl"),
                   { QStringLiteral("-sf"), QStringLiteral("-o"),
                     outDir + QStringLiteral("/part%1.bin").arg(i),
                     baseUrl + QStringLiteral("/model/bench/part%1.bin").arg(i) });
        if (!curl.waitForStarted(10000))
            return -1;
        loop.exec();
        if (curl.exitCode() != 0)
            return -1;
    }
    return double(clock.nsecsElapsed()) / 1e9;
}

double timeBackend(BackendProcess &backend)
{
    QElapsedTimer clock;
    clock.start();
    const HttpResult started
        = backend.post(QStringLiteral("/api/download"),
                       QJsonObject { { QStringLiteral("sourceId"), QStringLiteral("web") },
                                     { QStringLiteral("modelId"), QStringLiteral("bench") } });
    const QString id = started.json[QStringLiteral("id")].toString();
    QString state;
    // Bounded: gives up after two minutes.
    const bool finished = QTest::qWaitFor(
        [&] {
            for (const QJsonValue &v :
                 backend.get(QStringLiteral("/api/download/jobs")).json.toArray()) {
                if (v[QStringLiteral("id")].toString() == id)
                    state = v[QStringLiteral("state")].toString();
            }
            return state == u"Completed" || state == u"Failed";
        },
        120000);
    const double seconds = double(clock.nsecsElapsed()) / 1e9;
    backend.post(QStringLiteral("/api/download/clear-finished"));
    backend.del(QStringLiteral("/api/models/bench"));
    return finished && state == u"Completed" ? seconds : -1;
}

} // namespace

} // namespace orvy

using namespace orvy;

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    qputenv("ORVY_BIN_DIR", ORVY_BIN_DIR);
    QTemporaryDir sourceDir;
    QTemporaryDir curlOut;
    ModelSourceFixture source(sourceDir.path());
    QMap<QString, QByteArray> files { { QStringLiteral("index.html"), "<html>bench</html>" } };
    for (int i = 0; i < kFiles; ++i)
        files.insert(QStringLiteral("part%1.bin").arg(i), randomBytes(kFileBytes, quint32(i + 1)));
    source.addModel(QStringLiteral("bench"), files);
    files.clear();

    FileHttpServer server(sourceDir.path());
    if (!server.start()) {
        fprintf(stderr, "cannot start the local server\n");
        return 1;
    }
    BackendProcess backend;
    backend.writeSettings(QJsonObject {
        { QStringLiteral("sources"),
          QJsonArray { QJsonObject { { QStringLiteral("id"), QStringLiteral("web") },
                                     { QStringLiteral("url"), server.baseUrl() } } } } });
    if (!backend.start()) {
        fprintf(stderr, "cannot start orvy-backend\n");
        return 1;
    }

    const double megabytes = double(kFiles) * double(kFileBytes) / (1024.0 * 1024.0);
    double bestCurl = 1e9, bestBackend = 1e9;
    for (int round = 0; round < kRounds; ++round) {
        const double c = timeCurl(server.baseUrl(), curlOut.path());
        const double b = timeBackend(backend);
        if (c < 0 || b < 0) {
            fprintf(stderr, "round %d failed (curl %.3f s, backend %.3f s)\n", round + 1, c, b);
            return 1;
        }
        printf("round %d: curl %.0f MB/s, orvy-backend %.0f MB/s (download, sha256 check and "
               "install)\n",
               round + 1, megabytes / c, megabytes / b);
        bestCurl = qMin(bestCurl, c);
        bestBackend = qMin(bestBackend, b);
    }
    printf("best of %d, %.0f MB in %d files: curl %.0f MB/s, orvy-backend %.0f MB/s, ratio "
           "backend/curl = %.2f\n",
           kRounds, megabytes, kFiles, megabytes / bestCurl, megabytes / bestBackend,
           bestCurl / bestBackend);
    backend.terminate();
    return 0;
}
