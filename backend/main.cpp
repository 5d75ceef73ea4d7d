/*
 * Starts the backend, runs it until it is told to quit, and shuts it down in order. The command
 * line is settled first, then the home is locked, then the stores and the service are built, the
 * routes registered, and only then does the service start. SIGINT and SIGTERM reach the event loop
 * through a socket pair, so they end app.exec() like an ordinary quit. The order of the objects in
 * main matters: they are destroyed in reverse, and several refer to earlier ones.
 */
#include "accounts/account_clock.h"
#include "accounts/account_routes.h"
#include "accounts/account_service.h"
#include "base/home_lock.h"
#include "common/home_rule.h"
#include "common/install_layout.h"
#include "lessons/lesson_readiness.h"
#include "lessons/lesson_routes.h"
#include "lessons/lesson_store.h"
#include "service/backend_service.h"
#include "teacher/teacher_lock.h"
#include "teacher/teacher_routes.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QSocketNotifier>

#include <csignal>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <unistd.h>

namespace orvy::backend {

namespace {

// Global because a signal handler gets no context of its own. The handler writes to [1], the event
// loop reads from [0].
int signalPipe[2] = { -1, -1 };

// Does nothing but write(), which is allowed inside a signal handler; QCoreApplication::quit() is
// not, so that is left to the notifier.
void onSignal(int)
{
    const char byte = 1;
    [[maybe_unused]] const auto written = ::write(signalPipe[1], &byte, 1);
}

// SIGINT and SIGTERM end the event loop normally, so the endpoint file is removed
// on the way out like on any other clean exit.
void quitOnSignals(QCoreApplication &app)
{
    // Without the pair no handlers are installed, and the two signals end the process at once, as
    // they do by default.
    if (::socketpair(AF_UNIX, SOCK_STREAM, 0, signalPipe) != 0)
        return;
    auto *notifier = new QSocketNotifier(signalPipe[0], QSocketNotifier::Read, &app);
    QObject::connect(notifier, &QSocketNotifier::activated, &app, [&app] {
        char byte;
        // Takes the byte out, or the notifier would go on firing for it.
        [[maybe_unused]] const auto read = ::read(signalPipe[0], &byte, 1);
        app.quit();
    });
    // Installed last, when both ends exist, so the handler never writes to descriptor -1.
    struct sigaction action = {};
    action.sa_handler = onSignal;
    sigemptyset(&action.sa_mask);
    // System calls that a signal interrupts are resumed where possible instead of failing with
    // EINTR.
    action.sa_flags = SA_RESTART;
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGTERM, &action, nullptr);
}

} // namespace

} // namespace orvy::backend

using namespace orvy::backend;

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("orvy-backend"));
    QCoreApplication::setApplicationVersion(QStringLiteral(ORVY_VERSION));

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Brisvel ORVY local backend service"));
    parser.addHelpOption();
    parser.addVersionOption();
    const QCommandLineOption portOption(
        QStringLiteral("port"),
        QStringLiteral("Port on 127.0.0.1 (default: one the system picks)."),
        QStringLiteral("port"), QStringLiteral("0"));
    parser.addOption(portOption);
    const QCommandLineOption withParent(
        QStringLiteral("exit-with-parent"),
        QStringLiteral("End when the program that started this one ends."));
    parser.addOption(withParent);
    const QCommandLineOption printHome(
        QStringLiteral("print-home"),
        QStringLiteral("Print the folder where the data is kept, and end."));
    parser.addOption(printHome);
    // Ends the program by itself for --help, --version and options it does not know.
    parser.process(app);
    // The run script starts us beside the launcher; should the script itself be
    // killed, the backend must not linger on as an orphan.
    if (parser.isSet(withParent))
        ::prctl(PR_SET_PDEATHSIG, SIGTERM);
    bool portOk = false;
    // "abc" and "-1" leave portOk false; 65536 is a number but is caught by the second test, which
    // also makes the cast to quint16 further down lossless.
    const uint port = parser.value(portOption).toUInt(&portOk);
    if (!portOk || port > 65535) {
        fprintf(stderr, "orvy-backend: --port needs a number from 0 to 65535\n");
        return 2;
    }

    const BackendHome home = BackendHome::fromEnvironment();
    // Answered before the lock is taken, so it works while another backend is using the home.
    if (parser.isSet(printHome)) {
        fprintf(stdout, "%s\n", qPrintable(home.dataRoot()));
        return 0;
    }
    // A signal that arrives before app.exec() is not lost: its byte waits in the socket and ends
    // the loop soon after it starts.
    quitOnSignals(app);
    // Held until the end, before anything in the home is touched.
    HomeLock lock(home);
    QString why;
    switch (lock.acquire(&why)) {
    case HomeLock::Outcome::Acquired:
        break;
    case HomeLock::Outcome::HeldByAnother:
        fprintf(stderr, "orvy-backend: %s\n", qPrintable(why));
        // An exit code of its own, so whoever started the program can tell a home in use from
        // other failures.
        return orvy::HomeRule::kHomeInUseExitCode;
    case HomeLock::Outcome::Failed:
        fprintf(stderr, "orvy-backend: %s\n", qPrintable(why));
        return 1;
    }
    // Made before the service so they outlive it: the routes use them until it stops.
    const std::unique_ptr<AccountClock> accountClock = makeAccountClockFromEnvironment();
    AccountService accounts(home.dataRoot() + QStringLiteral("/accounts.sqlite"), *accountClock);
    TeacherLock teacher(TeacherPinFile(home.teacherPinFile()), *accountClock,
                        TeacherLock::Options::fromEnvironment());
    LessonStore lessons(home.lessonsFile());
    // Done before the service starts, so the first request already sees the saved lessons.
    lessons.load();
    BackendService service(
        home, orvy::InstallLayout::ofRunningProgram().dataFolder() + QStringLiteral("/samples"));
    // Made after the service, whose library and sources it reads.
    LessonReadiness readiness(service.library(), service.catalog(), service.settings());
    QString error;
    if (!accounts.open(&error)) {
        fprintf(stderr, "orvy-backend: accounts: %s\n", qPrintable(error));
        return 1;
    }
    // All routes are in place before start(), so no request can come in while some are still
    // unknown.
    registerAccountRoutes(service.router(), accounts);
    registerTeacherRoutes(service.router(), teacher);
    registerLessonRoutes(service.router(), lessons, readiness);
    if (!service.start(quint16(port), &error)) {
        fprintf(stderr, "orvy-backend: %s\n", qPrintable(error));
        return 1;
    }
    // The port is asked of the service, since with --port 0 the number is not known until it
    // listens.
    fprintf(stdout, "orvy-backend listening on http://127.0.0.1:%u, home %s\n", service.port(),
            qPrintable(service.home().dataRoot()));
    // Output to a pipe is buffered; without this a program waiting for the line might not see it
    // until the end.
    fflush(stdout);
    const int code = app.exec();
    // Stopped while everything the routes use still exists: `readiness` was made after the service
    // and is therefore destroyed before it.
    service.stop();
    return code;
}
