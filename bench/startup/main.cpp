// Start-up and memory of ORVY_UI against two references measured in the same
// run under a virtual X display: a bare frameless window of the launcher's
// size, and the same window with the application-wide OpenGL context the
// browser engine needs (the floor of any program that embeds it). The launcher
// runs against the real backend on a temporary home with the sample models
// installed. Prints medians and the ratios to the floor:
//   first paint → shell drawn with the backend's settings → home page drawn,
//   peak and settled resident memory, idle wake-ups of the main thread,
// and, with every page built, the memory after one and after eleven rounds of
// every page (kept pages, nothing leaked: no growth).
#include "support/backend_process.h"
#include "support/xvfb_display.h"
#include "traced_run.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>

#include <algorithm>
#include <cstdio>

namespace orvy {
namespace {

// Milestone names, used both in the plans and as keys into milestoneMs; "first-paint" is the word
// the bare window prints.
const QString kFirstPaint = QStringLiteral("first-paint");
const QString kShell = QStringLiteral("shell");
const QString kHome = QStringLiteral("home");
const QString kPagesVisited = QStringLiteral("pages-visited");
// Kept pages hold bounded caches (glyphs, pixmaps, the engine's) that fill
// during the first rounds; a leak keeps growing after them.
constexpr int kWarmTourRounds = 11;
// The step from 11 to 21 rounds adds 10, as many as the step from 1 to 11, so the two growth
// figures printed at the end can be compared directly.
constexpr int kLongTourRounds = 21;
// The targets, printed beside the figures.
constexpr double kShellTarget = 1.15;
// A multiple of the floor's first paint, like the shell's target: with a floor of 200 ms the shell
// may take 230 ms and the home page 270 ms.
constexpr double kHomeTarget = 1.35;
// A multiple of the floor's settled memory.
constexpr double kMemoryTarget = 1.25;
// An absolute limit, unlike the ratios above, held against the settled memory of the longest tour.
constexpr double kTourMemoryTargetMb = 200;

// One program with its arguments and environment, and the results of its measured starts; the
// warm-up start is not kept here.
struct Subject
{
    QString label;
    TracedRunPlan plan;
    QList<TracedRunResult> runs;
};

// A negative value means "not measured" and is dropped first, so { -1, 300, 320 } gives 310 and
// not 300. With nothing left the result is -1, which the printing helpers show as "-". The list is
// taken by value because it is filtered and sorted.
double median(QList<double> values)
{
    values.removeIf([](double v) { return v < 0; });
    if (values.isEmpty())
        return -1;
    std::sort(values.begin(), values.end());
    const qsizetype mid = values.size() / 2;
    return values.size() % 2 ? values[mid] : (values[mid - 1] + values[mid]) / 2;
}

// A subject without runs, such as a tour under --no-tour, yields -1.
double medianOf(const Subject &subject, const std::function<double(const TracedRunResult &)> &pick)
{
    QList<double> values;
    for (const TracedRunResult &run : subject.runs)
        values.append(pick(run));
    return median(values);
}

// A run that did not report `name` contributes -1, which median() leaves out. This is how the bare
// windows, which only report a first paint, get a "-" for the shell and the home page.
double milestone(const Subject &subject, const QString &name)
{
    return medianOf(subject,
                    [&](const TracedRunResult &r) { return r.milestoneMs.value(name, -1); });
}
// Each figure is a median of its own, so the peak and the settled memory in one row may come from
// different runs.
double peak(const Subject &s)
{
    return medianOf(s, [](const TracedRunResult &r) { return r.peakMb; });
}
double settled(const Subject &s)
{
    return medianOf(s, [](const TracedRunResult &r) { return r.settledMb; });
}
// With an even number of runs the median can be a half: 0 and 1 give 0.5, which misses a target of
// 0.
double wakeUps(const Subject &s)
{
    return medianOf(s, [](const TracedRunResult &r) { return double(r.idleWakeUps); });
}

// One decimal below 10 and none from there on: 3.14 becomes "3.1 ms" and 212.4 becomes "212 ms".
QString cell(double value, const char *unit)
{
    return value < 0
        ? QStringLiteral("-")
        : QStringLiteral("%1 %2").arg(value, 0, 'f', value < 10 ? 1 : 0).arg(QLatin1String(unit));
}

QString count(double value)
{
    return value < 0 ? QStringLiteral("-") : QString::number(value, 'f', 0);
}

// Guards the division as well as missing figures: 230 against 200 gives "1.15x", a reference of 0
// or -1 gives "-".
QString ratio(double value, double reference)
{
    return value < 0 || reference <= 0 ? QStringLiteral("-")
                                       : QStringLiteral("%1x").arg(value / reference, 0, 'f', 2);
}

// The label takes 34 columns and each cell 13, right-aligned. Cells are placed by position alone,
// so a row without a figure has to pass an empty string to keep the later ones under their
// headings.
void printRow(const QString &label, const QStringList &cells)
{
    std::printf("%-34s", qPrintable(label));
    for (const QString &c : cells)
        std::printf("%13s", qPrintable(c));
    std::printf("\n");
}

// Keeps the first three fields: "0.52 0.48 0.40 1/812 4711" becomes "0.52 0.48 0.40".
QString loadAverage()
{
    QFile file(QStringLiteral("/proc/loadavg"));
    if (!file.open(QIODevice::ReadOnly))
        return QStringLiteral("?");
    const QList<QByteArray> parts = file.readAll().split(' ');
    return QString::fromLatin1(parts.mid(0, 3).join(' '));
}

// Copies files only: empty folders are not recreated, and hidden files are left out because the
// filter does not ask for them. QFile::copy() does not overwrite, so a file already present at the
// target makes the result false.
bool copyTree(const QString &from, const QString &to)
{
    QDirIterator it(from, QDir::Files | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    bool ok = true;
    while (it.hasNext()) {
        const QString source = it.next();
        // The part after `from` is appended to `to`: from "/s/a", the file "/s/a/img/1.png" lands
        // at `to` + "/img/1.png". This needs `from` without a trailing slash.
        const QString target = to + source.mid(from.size());
        // `ok` stands last so that an earlier failure does not short-circuit the copying of the
        // files that follow, yet still reaches the result.
        ok = QDir().mkpath(QFileInfo(target).absolutePath()) && QFile::copy(source, target) && ok;
    }
    return ok;
}

// The sample models, laid into the backend's home as installed models.
bool installSampleModels(const BackendProcess &backend, const QString &binDir, int &count)
{
    const QDir models(binDir + QStringLiteral("/samples/model"));
    count = 0;
    for (const QString &id : models.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        if (!copyTree(models.filePath(id), backend.dataRoot() + QStringLiteral("/model/") + id))
            return false;
        ++count;
    }
    // A missing samples folder gives an empty list and ends here too, so the home page is not
    // measured without models.
    return count > 0;
}

// Returns 0 once the figures are printed, whether or not the targets are met; 1 means that the
// set-up or a traced run failed.
int run(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const QString binDir = QStringLiteral(ORVY_BIN_DIR);
    // Overwrites an inherited value, so the backend comes from the same folder as the launcher and
    // the bare window.
    qputenv("ORVY_BIN_DIR", ORVY_BIN_DIR);

    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("Start-up time and memory of ORVY_UI against a bare window"));
    parser.addHelpOption();
    QCommandLineOption runsOption(QStringLiteral("runs"),
                                  QStringLiteral("Measured starts of each program (5)."),
                                  QStringLiteral("n"), QStringLiteral("5"));
    QCommandLineOption tourRunsOption(
        QStringLiteral("tour-runs"), QStringLiteral("Measured starts with every page visited (3)."),
        QStringLiteral("n"), QStringLiteral("3"));
    QCommandLineOption noTourOption(QStringLiteral("no-tour"),
                                    QStringLiteral("Skip the runs that visit every page."));
    parser.addOptions({ runsOption, tourRunsOption, noTourOption });
    parser.process(app);
    // Text that is not a number reads as 0 and is raised to 1. Only --no-tour gives zero tours;
    // --tour-runs 0 still makes one.
    const int runs = qMax(1, parser.value(runsOption).toInt());
    const int tourRuns
        = parser.isSet(noTourOption) ? 0 : qMax(1, parser.value(tourRunsOption).toInt());

    XvfbDisplay display;
    if (!display.start()) {
        std::fprintf(stderr, "bench_startup: %s\n", qPrintable(display.error()));
        return 1;
    }
    BackendProcess backend;
    int modelCount = 0;
    // Has to come before backend.start(), so that the models are in its home when it comes up.
    if (!installSampleModels(backend, binDir, modelCount)) {
        std::fprintf(stderr, "bench_startup: cannot install the sample models from %s/samples\n",
                     qPrintable(binDir));
        return 1;
    }
    if (!backend.start()) {
        std::fprintf(stderr, "bench_startup: the backend did not start:\n%s\n",
                     backend.output().constData());
        return 1;
    }

    // The caller's environment is kept except for what would carry the session over into the
    // measurement: QT_QPA_PLATFORM, for one, could take Qt off the virtual X display.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const char *name :
         { "QT_QPA_PLATFORM", "ORVY_UI_BASE_URL", "ORVY_UI_PORT", "WAYLAND_DISPLAY" })
        env.remove(QString::fromLatin1(name));
    env.insert(QStringLiteral("DISPLAY"), display.name());
    env.insert(QStringLiteral("ORVY_UI_HOME"), backend.home());
    // The bare window quits after its first paint only when this is "first-paint"; with "1" it
    // stays open, so its settled memory and idle wake-ups can be measured.
    env.insert(QStringLiteral("ORVY_STARTUP_TRACE"), QStringLiteral("1"));

    const QString bare = binDir + QStringLiteral("/bench_startup_bare");
    const QString launcher = binDir + QStringLiteral("/ORVY_UI");
    Subject bareWindow { QStringLiteral("bare window"), { bare, {}, env, kFirstPaint }, {} };
    Subject floor { QStringLiteral("floor: bare + shared GL context"),
                    { bare, { QStringLiteral("--shared-gl") }, env, kFirstPaint },
                    {} };
    Subject orvy { QStringLiteral("ORVY_UI (home page)"), { launcher, {}, env, kHome }, {} };
    // A separate environment keeps ORVY_STARTUP_TOUR out of the plain launcher's start. The value
    // is the number of rounds: 1, then 11, then 21.
    QProcessEnvironment tourEnv = env;
    tourEnv.insert(QStringLiteral("ORVY_STARTUP_TOUR"), QStringLiteral("1"));
    Subject tour { QStringLiteral("ORVY_UI, every page built"),
                   { launcher, {}, tourEnv, kPagesVisited },
                   {} };
    tourEnv.insert(QStringLiteral("ORVY_STARTUP_TOUR"), QString::number(kWarmTourRounds));
    Subject warmTour { QStringLiteral("ORVY_UI, every page visited x%1").arg(kWarmTourRounds),
                       { launcher, {}, tourEnv, kPagesVisited },
                       {} };
    tourEnv.insert(QStringLiteral("ORVY_STARTUP_TOUR"), QString::number(kLongTourRounds));
    Subject longTour { QStringLiteral("ORVY_UI, every page visited x%1").arg(kLongTourRounds),
                       { launcher, {}, tourEnv, kPagesVisited },
                       {} };

    const QString loadBefore = loadAverage();
    std::printf(
        "bench_startup: %d runs each (%d with the page tour) on %s, %d sample models installed\n",
        runs, tourRuns, qPrintable(display.name()), modelCount);
    std::fflush(stdout);

    // One unmeasured start of each warms the file cache, then the programs take
    // turns, so a busy moment of the machine falls on all of them alike.
    QList<Subject *> subjects { &bareWindow, &floor, &orvy };
    // The results are discarded, errors included; a program that cannot run is reported by its
    // first measured start. The tours start the same launcher binary, so they have no warm-up of
    // their own.
    for (Subject *subject : subjects)
        runTraced(subject->plan);
    // With the defaults of 5 and 3, rounds 1 to 3 start all six subjects and rounds 4 and 5 only
    // the first three: 24 measured starts.
    const int rounds = qMax(runs, tourRuns);
    for (int round = 0; round < rounds; ++round) {
        QList<Subject *> turn;
        if (round < runs)
            turn << &bareWindow << &floor << &orvy;
        if (round < tourRuns)
            turn << &tour << &warmTour << &longTour;
        for (Subject *subject : turn) {
            TracedRunResult result = runTraced(subject->plan);
            // One failed run ends the benchmark before any table is printed, so no median rests on
            // fewer runs than announced.
            if (!result.error.isEmpty()) {
                std::fprintf(stderr, "bench_startup: %s\n", qPrintable(result.error));
                return 1;
            }
            subject->runs.append(result);
        }
        // Progress goes to stderr, which leaves only the report in a redirected stdout.
        std::fprintf(stderr, "round %d of %d done\n", round + 1, rounds);
    }

    std::printf("\nmachine load (1, 5, 15 min): %s before, %s after\n\n", qPrintable(loadBefore),
                qPrintable(loadAverage()));
    printRow(QString(),
             { QStringLiteral("first paint"), QStringLiteral("shell"), QStringLiteral("home page"),
               QStringLiteral("peak RSS"), QStringLiteral("settled RSS"),
               QStringLiteral("idle wakeups") });
    for (const Subject *s : { &bareWindow, &floor, &orvy }) {
        printRow(s->label,
                 { cell(milestone(*s, kFirstPaint), "ms"), cell(milestone(*s, kShell), "ms"),
                   cell(milestone(*s, kHome), "ms"), cell(peak(*s), "MB"), cell(settled(*s), "MB"),
                   count(wakeUps(*s)) });
    }
    // Where the launcher's time before its shell goes (see StartupTrace).
    std::printf("%-34s", "  ORVY_UI on its way:");
    // These are times since the process started, not durations: a step's own cost is the
    // difference from the one before it. A step that was not reported shows as "-".
    for (const char *step : { "library-loaded", "app-built", "first-paint", "settings", "shell" })
        std::printf(" %s %s", step,
                    qPrintable(cell(milestone(orvy, QString::fromLatin1(step)), "ms")));
    std::printf("\n");
    // The floor has no shell or home page, so the launcher's later milestones are divided by the
    // floor's first paint as well.
    const double floorPaint = milestone(floor, kFirstPaint);
    const double barePaint = milestone(bareWindow, kFirstPaint);
    printRow(QStringLiteral("ORVY_UI / floor"),
             { ratio(milestone(orvy, kFirstPaint), floorPaint),
               ratio(milestone(orvy, kShell), floorPaint),
               ratio(milestone(orvy, kHome), floorPaint), ratio(peak(orvy), peak(floor)),
               ratio(settled(orvy), settled(floor)), QString() });
    printRow(QStringLiteral("ORVY_UI / bare window"),
             { ratio(milestone(orvy, kFirstPaint), barePaint),
               ratio(milestone(orvy, kShell), barePaint), ratio(milestone(orvy, kHome), barePaint),
               ratio(peak(orvy), peak(bareWindow)), ratio(settled(orvy), settled(bareWindow)),
               QString() });
    printRow(QStringLiteral("floor / bare window"),
             { ratio(floorPaint, barePaint), QString(), QString(),
               ratio(peak(floor), peak(bareWindow)), ratio(settled(floor), settled(bareWindow)),
               QString() });
    // The test for a negative value comes first, because -1 would otherwise pass as below the
    // limit. The limit itself counts as met.
    const auto verdict = [](double value, double limit) {
        return value < 0 ? "?" : value <= limit ? "met" : "NOT met";
    };
    // Computed as numbers here because ratio() returns text. If only the launcher's figure is
    // missing, -1 divided by a positive floor is still negative, so the verdict remains "?".
    const double shellRatio = floorPaint > 0 ? milestone(orvy, kShell) / floorPaint : -1;
    const double homeRatio = floorPaint > 0 ? milestone(orvy, kHome) / floorPaint : -1;
    const double memoryRatio = settled(floor) > 0 ? settled(orvy) / settled(floor) : -1;
    std::printf("\ntargets (same run):\n");
    std::printf("  shell <= %.2fx the floor's first paint:  %.2fx  %s\n", kShellTarget, shellRatio,
                verdict(shellRatio, kShellTarget));
    std::printf("  home  <= %.2fx the floor's first paint:  %.2fx  %s\n", kHomeTarget, homeRatio,
                verdict(homeRatio, kHomeTarget));
    std::printf("  settled RSS <= %.2fx the floor's:         %.2fx  %s\n", kMemoryTarget,
                memoryRatio, verdict(memoryRatio, kMemoryTarget));
    // With a limit of 0, a median of a single context switch already misses the target.
    std::printf("  idle wakeups at the home page = 0:        %s    %s\n",
                qPrintable(count(wakeUps(orvy))), verdict(wakeUps(orvy), 0));

    // Skipped under --no-tour, when the tours have no runs to take a median of.
    if (tourRuns > 0) {
        std::printf("\n");
        printRow(QString(),
                 { QString(), QString(), QString(), QStringLiteral("peak RSS"),
                   QStringLiteral("settled RSS"), QStringLiteral("idle wakeups") });
        for (const Subject *s : { &tour, &warmTour, &longTour })
            printRow(s->label,
                     { QString(), QString(), QString(), cell(peak(*s), "MB"),
                       cell(settled(*s), "MB"), count(wakeUps(*s)) });
        // Settled figures of 150, 180 and 182 MB print +30.0 and then +2.0. The second number is
        // the one that reveals a leak, since the bounded caches should be full by then.
        std::printf(
            "settled RSS growth: %+.1f MB from %d more rounds of every page (caches filling), "
            "%+.1f MB from %d rounds after those\n",
            settled(warmTour) - settled(tour), kWarmTourRounds - 1,
            settled(longTour) - settled(warmTour), kLongTourRounds - kWarmTourRounds);
        std::printf("target: every page visited x%d <= %.0f MB settled:  %.0f MB  %s\n",
                    kLongTourRounds, kTourMemoryTargetMb, settled(longTour),
                    verdict(settled(longTour), kTourMemoryTargetMb));
    }
    // The idle time is read from the launcher's plan; no subject sets its own above, so it holds
    // for every row. The division turns milliseconds into whole seconds.
    std::printf("(medians; times from the start of the process; wakeups: context switches of the "
                "main thread "
                "in %lld s of idling after the memory settled)\n",
                static_cast<long long>(orvy.plan.idleWindow.count() / 1000));
    return 0;
}

} // namespace
} // namespace orvy

int main(int argc, char *argv[])
{
    return orvy::run(argc, argv);
}
