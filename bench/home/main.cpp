// How the home page scales with the size of the library: the page drawn from
// the real backend with 10 and with 500 installed models, reporting the time
// from the list's reply to the first paint of a card and the memory the page
// takes, and the ratio 500/10 of each. Every measurement runs in a fresh
// process (this program started again with --models N), so caches warmed by
// one size never flatter the other.
//   cmake --build build --target bench_home && build/bin/bench_home
#include "reply_clock.h"

#include "core/api/api_client.h"
#include "core/palette.h"
#include "core/shell_controller.h"
#include "pages/common/image_load_queue.h"
#include "pages/home/home_view.h"
#include "pages/home/model_card.h"
#include "pages/home/model_grid.h"
#include "support/backend_process.h"
#include "support/task_runner.h"
#include "theme/apply_theme.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTest>

#include <algorithm>
#include <cstdio>
#include <unistd.h>

namespace orvy {

namespace {

// An odd number of rounds gives median() a true middle: of 5 sorted values it takes index 2.
constexpr int kRounds = 5;
constexpr int kSmall = 10;
constexpr int kLarge = 500;

// Takes the second field of statm, the resident size in pages, and scales it to KB: with 4096-byte
// pages, 1000 pages give 4000. Returns -1 when the file can't be opened or has too few fields.
qint64 residentKb()
{
    QFile statm(QStringLiteral("/proc/self/statm"));
    if (!statm.open(QIODevice::ReadOnly))
        return -1;
    const QList<QByteArray> fields = statm.readAll().split(' ');
    return fields.size() > 1 ? fields[1].toLongLong() * (sysconf(_SC_PAGESIZE) / 1024) : -1;
}

// Writes `count` model folders, as a user copying models in by hand would.
bool writeModels(const QString &modelRoot, int count, const QByteArray &cover)
{
    for (int i = 0; i < count; ++i) {
        // Padded to four digits, so 7 becomes bench-0007 and the names sort in number order. The
        // same id names the folder, the manifest file and the manifest's "id".
        const QString id = QStringLiteral("bench-%1").arg(i, 4, 10, QLatin1Char('0'));
        const QString folder = modelRoot + QLatin1Char('/') + id;
        if (!QDir().mkpath(folder))
            return false;
        const QJsonObject manifest {
            { "id", id },
            { "name", QStringLiteral("模型 %1").arg(i) },
            { "nameEn", QStringLiteral("Model %1").arg(i) },
            { "description", QStringLiteral("第 %1 个测试模型，用来衡量模型库的绘制。").arg(i) },
            { "descriptionEn", QStringLiteral("Test model number %1.").arg(i) },
            { "version", "1.0.0" },
            { "author", "Bench" },
            { "tags", QJsonArray { "bench", "grid", "cover", "extra" } },
            { "entry", "index.html" },
            { "preview", "cover.png" }
        };
        QFile json(folder + QLatin1Char('/') + id + QStringLiteral(".json"));
        QFile page(folder + QStringLiteral("/index.html"));
        QFile picture(folder + QStringLiteral("/cover.png"));
        if (!json.open(QIODevice::WriteOnly) || !page.open(QIODevice::WriteOnly)
            || !picture.open(QIODevice::WriteOnly))
            return false;
        json.write(QJsonDocument(manifest).toJson());
        page.write("<!doctype html><title>bench</title>");
        picture.write(cover);
    }
    return true;
}

// One measurement, in this process: prints one JSON line.
int measure(QApplication &app, int count)
{
    QFile coverFile(qEnvironmentVariable("ORVY_SOURCE_DIR")
                    + QStringLiteral("/samples/model/seasons/cover.png"));
    if (!coverFile.open(QIODevice::ReadOnly))
        return 2;
    BackendProcess backend;
    // The order of the || matters: the whole library is on disk before the backend starts, and a
    // failed write means it isn't started. Both failures return 3.
    if (!writeModels(backend.dataRoot() + QStringLiteral("/model"), count, coverFile.readAll())
        || !backend.start())
        return 3;

    QElapsedTimer clock;
    clock.start();
    // The space that ends the prefix keeps out longer paths, such as /api/models/bench-0001. The
    // relay and the paint watch read the same clock, so their times can be subtracted.
    ReplyClock relay(QUrl(backend.baseUrl()).port(), "GET /api/models ", &clock);
    if (!relay.listen())
        return 4;
    // The UI must talk to the relay's port and not the backend's; otherwise no reply passes
    // through the relay, its time stays -1 and the run ends with code 6.
    qputenv("ORVY_UI_BASE_URL", relay.baseUrl().toUtf8());
    qputenv("ORVY_UI_TOKEN", backend.token());
    qunsetenv("ORVY_UI_PORT");
    OrvyApi::resetProcessState();

    applyOrvyTheme(app, OrvyBrightness::Dark);
    ShellController controller;
    if (!OrvyTest::runTask(controller.bootstrap()).succeeded() || !controller.settings())
        return 5;

    // The first paint of any card after the list arrived.
    qint64 firstPaintNs = -1;
    // Installed on the application, this filter sees events before the widgets they are meant for,
    // so the stamp is taken as the card's paint begins. It returns false to let every event
    // through.
    struct PaintWatch : QObject
    {
        QElapsedTimer *clock;
        qint64 *at;
        bool eventFilter(QObject *watched, QEvent *event) override
        {
            // The negative value doubles as the "not yet" mark: once a time is stored, later
            // paints leave it alone.
            if (*at < 0 && event->type() == QEvent::Paint
                && qobject_cast<orvy::ModelCard *>(watched))
                *at = clock->nsecsElapsed();
            return false;
        }
    } watch;
    watch.clock = &clock;
    watch.at = &firstPaintNs;
    // Installed before the view exists, so the first paint can't slip by unseen.
    app.installEventFilter(&watch);

    // Work left over from the bootstrap is handled before the baseline is read, to keep it out of
    // the page's memory.
    QCoreApplication::processEvents();
    const qint64 before = residentKb();
    orvy::HomeView view(&controller);
    view.resize(1280, 800);
    view.show();
    // qWaitFor keeps the event loop turning, so the list's reply, the layout and the painting can
    // all happen during this wait.
    const bool painted = QTest::qWaitFor([&] { return firstPaintNs >= 0; }, 60000);
    const orvy::ImageLoadQueue *covers = view.grid()->coverQueue();
    // Settled: the visible covers are in and drawn.
    const bool settled
        = QTest::qWaitFor([&] { return covers->running() + covers->waiting() == 0; }, 60000);
    // Leaves time for the last covers to be painted before memory is read.
    QTest::qWait(50);
    const qint64 after = residentKb();
    // Without this check a missing moment would enter the subtraction below as -1 and look like a
    // real time.
    if (!painted || !settled || relay.lastReplyByteNs() < 0) {
        std::fprintf(stderr, "painted %d, covers settled %d, reply seen %d\n", painted, settled,
                     relay.lastReplyByteNs() >= 0);
        return 6;
    }

    // Nanoseconds become milliseconds: a reply at 120,000,000 and a paint at 150,500,000 give
    // 30.5. pageKb is the growth since the baseline, while residentKb is the whole process.
    const QJsonObject result { { "models", count },
                               { "replyToPaintMs",
                                 double(firstPaintNs - relay.lastReplyByteNs()) / 1e6 },
                               { "pageKb", double(after - before) },
                               { "residentKb", double(after) },
                               { "cardsBuilt", int(view.grid()->builtIndexes().size()) },
                               { "coversFetched", covers->started() } };
    std::printf("%s\n", QJsonDocument(result).toJson(QJsonDocument::Compact).constData());
    backend.terminate();
    return 0;
}

// Sorts its own copy of the values. An even count gives the upper of the two middle values, so 1,
// 2, 3, 4 gives 3; an empty list gives 0.
double median(QList<double> values)
{
    std::sort(values.begin(), values.end());
    return values.isEmpty() ? 0 : values[values.size() / 2];
}

} // namespace

} // namespace orvy

using namespace orvy;

int main(int argc, char *argv[])
{
    // Has to be set before QApplication is constructed, which is when Qt chooses its platform
    // plugin. The child runs inherit it, along with the two directories below.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // A value already in the environment wins over the one built in.
    if (qEnvironmentVariableIsEmpty("ORVY_BIN_DIR"))
        qputenv("ORVY_BIN_DIR", ORVY_BIN_DIR);
    if (qEnvironmentVariableIsEmpty("ORVY_SOURCE_DIR"))
        qputenv("ORVY_SOURCE_DIR", ORVY_SOURCE_DIR);
    QApplication app(argc, argv);
    const QStringList args = app.arguments();
    // Exactly three arguments make this process a child that measures once; otherwise it goes on
    // as the parent that starts the children.
    if (args.size() == 3 && args[1] == QStringLiteral("--models"))
        return measure(app, args[2].toInt());

    QHash<int, QList<QJsonObject>> runs;
    for (int round = 0; round < kRounds; ++round) {
        // The sizes take turns within a round, so a slow drift in the machine's load falls on
        // both. Each child finishes before the next starts, so they don't compete.
        for (int count : { kSmall, kLarge }) {
            QProcess child;
            child.start(app.applicationFilePath(),
                        { QStringLiteral("--models"), QString::number(count) });
            // The 180 s leave room for both 60 s waits in measure() plus the setup. One failed run
            // ends the benchmark, so the medians never rest on fewer rounds.
            if (!child.waitForFinished(180000) || child.exitCode() != 0) {
                std::fprintf(stderr, "bench_home: the run with %d models failed (%d): %s\n", count,
                             child.exitCode(), child.readAllStandardError().constData());
                return 1;
            }
            // Trimming comes first, because the newline at the end would otherwise make the last
            // piece empty. Taking the last line skips anything printed before the result.
            const QByteArray line = child.readAllStandardOutput().trimmed().split('\n').last();
            runs[count] << QJsonDocument::fromJson(line).object();
            std::printf("round %d, %3d models: %s\n", round + 1, count, line.constData());
        }
    }
    auto medianOf = [&](int count, const char *key) {
        QList<double> values;
        for (const QJsonObject &run : runs[count])
            values << run.value(QLatin1String(key)).toDouble();
        return median(values);
    };
    const double smallTime = medianOf(kSmall, "replyToPaintMs");
    const double largeTime = medianOf(kLarge, "replyToPaintMs");
    const double smallPage = medianOf(kSmall, "pageKb");
    const double largePage = medianOf(kLarge, "pageKb");
    const double smallResident = medianOf(kSmall, "residentKb");
    const double largeResident = medianOf(kLarge, "residentKb");
    std::printf("\nmedians of %d rounds       %8d models %8d models    ratio\n", kRounds, kSmall,
                kLarge);
    std::printf("reply to first paint (ms)  %15.1f %15.1f %8.2f\n", smallTime, largeTime,
                largeTime / smallTime);
    std::printf("page memory (KB)           %15.0f %15.0f %8.2f\n", smallPage, largePage,
                largePage / smallPage);
    std::printf("process resident (KB)      %15.0f %15.0f %8.2f\n", smallResident, largeResident,
                largeResident / smallResident);
    // The target is only printed for the reader: the ratios are not compared with it, and the exit
    // status is 0 either way.
    std::printf("target: both ratios of the page at most 3\n");
    return 0;
}
