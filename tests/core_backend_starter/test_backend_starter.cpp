/*
 * Runs BackendStarter and ShellController against real processes: the built backend, or small
 * shell scripts that play one which refuses, fails or stays silent. Each test points the
 * environment at a home of its own, runs the starter's tasks to their end, then checks the
 * process, the endpoint file under .ORVY and the address OrvyApi picks up. The first tests drive
 * the starter alone; the later ones go through the controller's bootstrap() and cover a backend
 * that is lost after start-up. The environment has to be in place before a starter or controller
 * is made, and has to outlive it.
 */
#include "core/api/api_client.h"
#include "core/backend_starter.h"
#include "core/i18n.h"
#include "core/shell_controller.h"
#include "support/backend_process.h"
#include "support/closed_port.h"
#include "support/scoped_env.h"
#include "support/task_runner.h"
#include "support/timer_census.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QtTest>

#include <csignal>

using namespace orvy;
using OrvyTest::ScopedEnv;

namespace {

// ORVY_BIN_DIR has to name the directory of the built backend. Unset, it reads as empty and the
// path becomes /orvy-backend.
QString backendProgram()
{
    return qEnvironmentVariable("ORVY_BIN_DIR") + QStringLiteral("/orvy-backend");
}

QString closedUrl()
{
    return QStringLiteral("http://127.0.0.1:%1").arg(OrvyTest::closedPort());
}

// Signal 0 delivers nothing and only checks that the pid exists. The guard matters because kill()
// takes 0 and negative numbers as process groups, not as a single process. A child that has ended
// but was not yet waited for still counts as alive here.
bool processAlive(qint64 pid)
{
    return pid > 0 && ::kill(pid_t(pid), 0) == 0;
}

// The environment of a launcher opened on its own: no address given, a home
// of its own.
struct OnItsOwn
{
    // Tests declare this after the home directory and before the starter. Destruction runs the
    // other way round, so the starter goes first, then these overrides, and the directory last.
    explicit OnItsOwn(const QString &home)
        : homeEnv("ORVY_UI_HOME", home.toUtf8())
    {
    }
    ScopedEnv homeEnv;
    // These three are overridden too, so that an address or token set in the shell running the
    // tests cannot decide the outcome.
    ScopedEnv noBaseUrl { "ORVY_UI_BASE_URL", std::nullopt };
    ScopedEnv noPort { "ORVY_UI_PORT", std::nullopt };
    ScopedEnv noToken { "ORVY_UI_TOKEN", std::nullopt };
};

// The body needs no interpreter line or final newline, as both are added here. The file is closed
// before it can be run, because buffered text reaches the disk then and Linux refuses to execute a
// file still open for writing.
void writeScript(const QString &path, const QByteArray &body)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("#!/bin/sh\n" + body + '\n');
    file.close();
    QVERIFY(file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner
                                | QFileDevice::ExeOwner));
}

} // namespace

class TestBackendStarter : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // All tests share one process while the home changes from test to test, so what OrvyApi holds
    // for the process is reset before each function and data row.
    void init() { OrvyApi::resetProcessState(); }

    void startsTheBackendAndEndsItWithItself()
    {
        QTemporaryDir home;
        QVERIFY(home.isValid());
        OnItsOwn environment(home.path());
        // Held by pointer so that the test can destroy it halfway and look at what is left.
        auto starter = std::make_unique<BackendStarter>(backendProgram());
        QCOMPARE(starter->endpointFile(), home.path() + QStringLiteral("/.ORVY/ui-backend.json"));

        const auto needed = OrvyTest::runTask(starter->isNeeded(closedUrl()));
        QVERIFY2(needed.succeeded(), qPrintable(needed.failureText()));
        QVERIFY(*needed.value);
        // Two results are nested here: whether the task ran to its end, and an optional text. An
        // empty optional means the backend is up; a text says why it is not.
        const auto started = OrvyTest::runTask(starter->start());
        QVERIFY2(started.succeeded(), qPrintable(started.failureText()));
        QVERIFY2(!*started.value, qPrintable(started.value->value_or(QString())));
        QVERIFY(starter->isRunning());
        // Read now, because the starter is gone by the time the pid is checked.
        const qint64 pid = starter->processId();

        // It answers where its endpoint file says, and a second start is not called for.
        OrvyApi api(OrvyApi::defaultBaseUrl());
        const auto health = OrvyTest::runTask(api.health());
        QVERIFY2(health.succeeded(), qPrintable(health.failureText()));
        const auto again = OrvyTest::runTask(starter->isNeeded(api.baseUrl()));
        QVERIFY(again.succeeded() && !*again.value);

        // The destructor has to wait for the process as well as signal it: an ended child that
        // nobody waited for would still pass processAlive().
        starter.reset();
        QVERIFY(!processAlive(pid));
        // It ended cleanly, so it took its announcement with it.
        QVERIFY(!QFile::exists(home.path() + QStringLiteral("/.ORVY/ui-backend.json")));
    }

    void aBackendAlreadyRunningIsUsed()
    {
        BackendProcess running;
        QVERIFY(running.start());
        // Uses the home of the backend already running, so the starter looks where that one
        // announced itself.
        OnItsOwn environment(running.home());
        BackendStarter starter(backendProgram());
        const auto needed = OrvyTest::runTask(starter.isNeeded(running.baseUrl()));
        QVERIFY(needed.succeeded());
        QVERIFY(!*needed.value);
        QVERIFY(!starter.isRunning());
        running.terminate();
    }

    // Asking whether a backend answers leaves nothing behind: the limit on the
    // connection ends with the answer, and does not wake the idle launcher
    // seconds later.
    void theProbeLeavesNoTimerBehind_data()
    {
        QTest::addColumn<bool>("listening");
        QTest::newRow("a backend answers") << true;
        QTest::newRow("nothing listens") << false;
    }

    void theProbeLeavesNoTimerBehind()
    {
        QFETCH(bool, listening);
        // This server accepts connections but never sends a reply, so the first row also shows
        // that being able to connect is enough for isNeeded() to say no.
        QTcpServer server;
        if (listening)
            QVERIFY(server.listen(QHostAddress::LocalHost));
        const QString url = listening
            ? QStringLiteral("http://127.0.0.1:%1").arg(server.serverPort())
            : closedUrl();
        QTemporaryDir home;
        OnItsOwn environment(home.path());
        BackendStarter starter(backendProgram());
        // Taken before the probe, since the comparison is with what was pending already and not
        // with an empty list.
        const QStringList before = OrvyTest::pendingSingleShotTimers();
        const auto needed = OrvyTest::runTask(starter.isNeeded(url));
        QVERIFY(needed.succeeded());
        QCOMPARE(*needed.value, !listening);
        QCOMPARE(OrvyTest::pendingSingleShotTimers(), before);
        // The starter is added by hand because findChildren() returns descendants only. A
        // repeating timer on any of them would show up here.
        QCOMPARE(OrvyTest::objectsWithTimers(starter.findChildren<QObject *>() << &starter),
                 QStringList());
    }

    // A second launcher opened at the same moment as the first starts a backend
    // of its own on the same home, which gives way; the first one's is used.
    void theBackendOfALauncherOpenedAtTheSameTimeIsUsed()
    {
        BackendProcess running;
        QVERIFY(running.start());
        OnItsOwn environment(running.home());
        BackendStarter starter(backendProgram());
        // Goes straight to start() without isNeeded(), as a launcher would that had asked just
        // before the other one's backend came up.
        const auto started = OrvyTest::runTask(starter.start());
        QVERIFY2(started.succeeded(), qPrintable(started.failureText()));
        QVERIFY2(!*started.value, qPrintable(started.value->value_or(QString())));
        // No error and yet no process of our own: giving way to another backend counts as a
        // successful start.
        QVERIFY(!starter.isRunning());
        OrvyApi api(OrvyApi::defaultBaseUrl());
        QCOMPARE(api.baseUrl(), running.baseUrl());
        QVERIFY(OrvyTest::runTask(api.health()).succeeded());
        running.terminate();
    }

    // The window that started the shared backend was just closed: its backend
    // still keeps the home for a moment, and has already taken its announcement
    // away. Ours gives way once, then gets the home.
    void aBackendOnItsWayOutIsWaitedFor()
    {
        QTemporaryDir home;
        QVERIFY(home.isValid());
        OnItsOwn environment(home.path());
        // The script writes its announcement into this directory but does not create it.
        QVERIFY(QDir(home.path()).mkpath(QStringLiteral(".ORVY")));
        // The script finds its files through the directory of $0, so it has to lie in the home
        // itself. Its exec keeps the shell's pid, so the pid it announced stays that of the
        // process the starter launched.
        const QString program = home.filePath(QStringLiteral("orvy-backend"));
        // The first start finds the home kept (exit code 3); the next one announces itself.
        writeScript(program,
                    "here=$(dirname \"$0\")\n"
                    "echo x >> \"$here/tries\"\n"
                    "[ \"$(wc -l < \"$here/tries\")\" -eq 1 ] && exit 3\n"
                    "echo \"{\\\"pid\\\": $$}\" > \"$here/.ORVY/ui-backend.json\"\n"
                    "exec sleep 60");
        BackendStarter starter(program);
        starter.setStartLimit(std::chrono::seconds(10));
        const auto started = OrvyTest::runTask(starter.start());
        QVERIFY2(started.succeeded(), qPrintable(started.failureText()));
        QVERIFY2(!*started.value, qPrintable(started.value->value_or(QString())));
        QVERIFY(starter.isRunning());
        QFile counted(home.filePath(QStringLiteral("tries")));
        QVERIFY(counted.open(QIODevice::ReadOnly));
        // One line per run: the first run counts 1 and exits with 3, the second counts 2 and
        // announces itself. A third line would mean a needless start.
        QCOMPARE(counted.readAll().count('\n'), 2);
    }

    void anAddressGivenByHandIsNeverReplaced_data()
    {
        QTest::addColumn<QByteArray>("variable");
        QTest::newRow("base URL") << QByteArray("ORVY_UI_BASE_URL");
        QTest::newRow("port") << QByteArray("ORVY_UI_PORT");
    }
    void anAddressGivenByHandIsNeverReplaced()
    {
        QFETCH(QByteArray, variable);
        QTemporaryDir home;
        OnItsOwn environment(home.path());
        const quint16 port = OrvyTest::closedPort();
        // The row's variable decides the form of the value: a bare number for ORVY_UI_PORT, a
        // whole URL for the other. Declared after the environment, it overrides the cleared
        // variable and is undone first.
        ScopedEnv given(variable.constData(),
                        variable.endsWith("PORT") ? QByteArray::number(port)
                                                  : closedUrl().toUtf8());
        BackendStarter starter(backendProgram());
        const auto needed
            = OrvyTest::runTask(starter.isNeeded(QStringLiteral("http://127.0.0.1:%1").arg(port)));
        QVERIFY(needed.succeeded());
        // Nothing listens on that port, and without the variable the same probe would answer yes.
        // A chosen address is left alone even when it is dead.
        QVERIFY(!*needed.value);
    }

    void failedStartsSayWhy_data()
    {
        QTest::addColumn<QString>("script"); // empty: the program is missing
        QTest::addColumn<QString>("says");
        QTest::newRow("missing program") << QString() << "missing";
        // The text expected joins the exit code with what the script wrote to stderr, so both have
        // to reach the user.
        QTest::newRow("ends at once") << "echo 'orvy-backend: cannot create /x/.ORVY' >&2; exit 1"
                                      << "exit code 1: orvy-backend: cannot create /x/.ORVY";
        // The shell kills itself with a signal, which has to be told apart from an ordinary exit
        // code.
        QTest::newRow("crashes") << "kill -SEGV $$"
                                 << "orvy-backend crashed";
        // Sleeps far beyond the start limit of 300 ms. With exec, ending the process ends the
        // sleep too and leaves no child of the shell behind.
        QTest::newRow("never announces itself") << "exec sleep 60"
                                                << "did not announce itself";
    }
    void failedStartsSayWhy()
    {
        QFETCH(QString, script);
        QFETCH(QString, says);
        QTemporaryDir home;
        QVERIFY(home.isValid());
        OnItsOwn environment(home.path());
        const QString program = home.filePath(QStringLiteral("orvy-backend"));
        // The row with an empty script writes no file, so the starter is given a path that does
        // not exist.
        if (!script.isEmpty())
            writeScript(program, script.toUtf8());
        BackendStarter starter(program);
        starter.setStartLimit(std::chrono::milliseconds(300));
        const auto started = OrvyTest::runTask(starter.start());
        QVERIFY2(started.succeeded(), qPrintable(started.failureText()));
        QVERIFY(started.value->has_value());
        QVERIFY2(started.value->value().contains(says), qPrintable(started.value->value()));
        // Matters most for the silent row, whose sleep would go on for a minute unless start()
        // ended it when giving up.
        QVERIFY(!starter.isRunning());
    }

    void aStaleEndpointFileIsNotMistakenForTheNewBackend()
    {
        QTemporaryDir home;
        QVERIFY(home.isValid());
        OnItsOwn environment(home.path());
        // Left by a backend that was killed: a live-looking file for another pid.
        QDir(home.path()).mkpath(QStringLiteral(".ORVY"));
        // Pid 1 exists on any Unix system, so checking that the announced process is alive would
        // not expose this file. It has to be compared with the pid just started.
        QFile stale(home.path() + QStringLiteral("/.ORVY/ui-backend.json"));
        QVERIFY(stale.open(QIODevice::WriteOnly));
        stale.write(
            QJsonDocument(QJsonObject { { "url", closedUrl() }, { "token", "old" }, { "pid", 1 } })
                .toJson());
        stale.close();

        BackendStarter starter(backendProgram());
        const auto started = OrvyTest::runTask(starter.start());
        QVERIFY(started.succeeded() && !*started.value);
        OrvyApi api(OrvyApi::defaultBaseUrl());
        QVERIFY(api.baseUrl() != closedUrl());
        // An answer to health() shows that the address came from the new backend, as nothing
        // listens at the stale one.
        QVERIFY2(OrvyTest::runTask(api.health()).succeeded(), qPrintable(api.baseUrl()));
    }

    void startUpStartsTheBackendWhenNoneIsFound()
    {
        QTemporaryDir home;
        QVERIFY(home.isValid());
        OnItsOwn environment(home.path());
        ShellController controller;
        // The starter has to be in place before bootstrap(), which is what calls on it when no
        // backend answers.
        controller.setBackendStarter(std::make_unique<BackendStarter>(backendProgram()));
        const auto booted = OrvyTest::runTask(controller.bootstrap());
        QVERIFY(booted.succeeded());
        QVERIFY2(controller.settings().has_value(),
                 qPrintable(controller.backendError().value_or(QString())));
        QVERIFY(!controller.backendError());
        QVERIFY(controller.backendStarter()->isRunning());
        // Start-up again (a theme change rebuilds the shell) finds the one it started.
        const qint64 pid = controller.backendStarter()->processId();
        QVERIFY(OrvyTest::runTask(controller.bootstrap()).succeeded());
        // The same pid shows that the second bootstrap() reused the process and did not replace
        // it.
        QCOMPARE(controller.backendStarter()->processId(), pid);
        QVERIFY(controller.settings().has_value());
    }

    // Two launcher windows share the backend the first one started; when that
    // window is closed, its backend goes with it, and the other window starts
    // its own.
    void aBackendThatGoesAwayAfterStartUpIsBroughtBack()
    {
        BackendProcess otherWindows;
        QVERIFY(otherWindows.start());
        OnItsOwn environment(otherWindows.home());
        ShellController controller;
        controller.setBackendStarter(std::make_unique<BackendStarter>(backendProgram()));
        QVERIFY(OrvyTest::runTask(controller.bootstrap()).succeeded());
        QVERIFY(controller.settings().has_value());
        // The settings came from the other window's backend, so this controller has no process of
        // its own yet.
        QVERIFY(!controller.backendStarter()->isRunning());
        QCOMPARE(controller.api().baseUrl(), otherWindows.baseUrl());

        QCOMPARE(otherWindows.terminate(), 0);
        // The request that finds it gone still fails: nothing is retried behind
        // the page's back.
        QVERIFY(!OrvyTest::runTask(controller.api().health()).succeeded());
        // Both conditions are needed: the process runs a moment before it has announced itself,
        // and until then the controller still holds the old address. The macro keeps the event
        // loop turning while it waits, which the restart depends on.
        QTRY_VERIFY_WITH_TIMEOUT(controller.backendStarter()->isRunning()
                                     && controller.api().baseUrl() != otherWindows.baseUrl(),
                                 30000);
        QVERIFY2(OrvyTest::runTask(controller.api().health()).succeeded(),
                 qPrintable(controller.api().baseUrl()));
    }

    void aBackendOfOurOwnThatDiesIsStartedAgain()
    {
        QTemporaryDir home;
        QVERIFY(home.isValid());
        OnItsOwn environment(home.path());
        ShellController controller;
        controller.setBackendStarter(std::make_unique<BackendStarter>(backendProgram()));
        QVERIFY(OrvyTest::runTask(controller.bootstrap()).succeeded());
        QVERIFY(controller.settings().has_value());
        const qint64 first = controller.backendStarter()->processId();
        // Guards the kill() below, where a pid of 0 would signal the test's own process group.
        QVERIFY(first > 0);

        // SIGKILL cannot be caught, so this backend gets no chance to tidy up, unlike one ended by
        // terminate().
        QCOMPARE(::kill(pid_t(first), SIGKILL), 0);
        // Once the launcher has seen it end, a request finds it gone, unless a
        // request still in flight from start-up (the user's colour) found it first
        // and the backend is already back: either way the next one reaches a backend.
        QTRY_VERIFY_WITH_TIMEOUT(controller.backendStarter()->processId() != first, 10000);
        // The result is ignored on purpose: the request may fail and set off the restart, or reach
        // a backend that is already back.
        OrvyTest::runTask(controller.api().health());
        QTRY_VERIFY_WITH_TIMEOUT(controller.backendStarter()->isRunning()
                                     && controller.backendStarter()->processId() != first,
                                 30000);
        // Each poll sends a new request, so one that comes too early for the new backend does not
        // fail the test.
        QTRY_VERIFY_WITH_TIMEOUT(OrvyTest::runTask(controller.api().health()).succeeded(), 30000);
    }

    void startUpSaysWhyTheBackendWouldNotStart()
    {
        QTemporaryDir home;
        QVERIFY(home.isValid());
        OnItsOwn environment(home.path());
        // The prefix compared below is translated text, so the language is fixed to English first
        // and set to zh-CN at the end.
        I18n::setLanguage(QStringLiteral("en"));
        const QString program = home.filePath(QStringLiteral("orvy-backend"));
        writeScript(program,
                    "echo 'orvy-backend: cannot write ui-backend.json: No space left on device' "
                    ">&2; exit 1");
        ShellController controller;
        controller.setBackendStarter(std::make_unique<BackendStarter>(program));
        // The task itself succeeds even without a backend. The failure shows in the empty settings
        // and in backendError().
        QVERIFY(OrvyTest::runTask(controller.bootstrap()).succeeded());
        QVERIFY(!controller.settings());
        const QString error = controller.backendError().value_or(QString());
        QVERIFY2(error.startsWith(QStringLiteral("Could not start the local backend: ")),
                 qPrintable(error));
        // The script's own stderr text has to come through behind the translated prefix, since it
        // alone names the cause.
        QVERIFY2(error.contains(QStringLiteral("No space left on device")), qPrintable(error));
        I18n::setLanguage(QStringLiteral("zh-CN"));
    }
};

// Sets up an application object without a GUI, so the tests have the event loop that processes and
// sockets need but no display is required.
QTEST_GUILESS_MAIN(TestBackendStarter)
#include "test_backend_starter.moc"
