// The model window program the backend starts ahead of time, against the real
// backend with a stand-in program that records what it is asked to do: the
// next launch goes to the waiting program and another one is started for the
// launch after; a launch whose waiting program has died still opens the model.
#include "support/backend_process.h"

#include <QDir>
#include <QFile>
#include <QJsonObject>
#include <QtTest>

#include <csignal>

using namespace orvy;

namespace {

// The stand-in's record: one line per event, "<what> [<url>] <pid>".
QStringList hostRecord(const BackendProcess &backend)
{
    QFile file(backend.home() + QStringLiteral("/model-host.txt"));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(file.readAll()).split(u'\n', Qt::SkipEmptyParts);
}

QStringList linesStartingWith(const BackendProcess &backend, const QString &what)
{
    QStringList out;
    for (const QString &line : hostRecord(backend)) {
        if (line.startsWith(what + u' '))
            out << line;
    }
    return out;
}

// `count` programs have come up ahead and the backend has taken the word of
// the last: a launch from here on goes to it. (Its record line alone comes
// before the backend has read its "ready".)
bool waitingPrograms(BackendProcess &backend, int count)
{
    return linesStartingWith(backend, QStringLiteral("ready")).size() == count
        && backend.outputSoFar().count("a model window waits") == count;
}

qint64 pidOf(const QString &line)
{
    return line.section(u' ', -1).toLongLong();
}

// One model with an entry page, laid into the library by hand.
bool installModel(const BackendProcess &backend)
{
    const QString folder = backend.dataRoot() + QStringLiteral("/model/alpha");
    if (!QDir().mkpath(folder))
        return false;
    QFile manifest(folder + QStringLiteral("/alpha.json"));
    QFile page(folder + QStringLiteral("/index.html"));
    return manifest.open(QIODevice::WriteOnly)
        && manifest.write(R"({"id":"alpha","name":"Alpha","version":"1.0.0","entry":"index.html"})")
        > 0
        && page.open(QIODevice::WriteOnly) && page.write("<!DOCTYPE html><p>alpha</p>") > 0;
}

// `pause`: how long the backend waits, idle, before it starts a program ahead.
QProcessEnvironment warmHosts(int pauseMs)
{
    QProcessEnvironment env;
    env.insert(QStringLiteral("ORVY_BACKEND_MODEL_HOST"),
               qEnvironmentVariable("ORVY_BIN_DIR") + QStringLiteral("/fake_model_host"));
    env.insert(QStringLiteral("ORVY_BACKEND_MODEL_HOST_WARM_MS"), QString::number(pauseMs));
    return env;
}

} // namespace

class TestWarmModelHost : public QObject
{
    Q_OBJECT

private:
    // An idle launcher keeps no program waiting (it would cost every PC in the
    // room the memory of a browser engine): the first launch starts its own.
    static void launchFromNothing(BackendProcess &backend)
    {
        QCOMPARE(backend.post(QStringLiteral("/api/models/alpha/launch")).status, 200);
        QTRY_COMPARE_WITH_TIMEOUT(linesStartingWith(backend, QStringLiteral("cold")).size(), 1,
                                  10000);
    }

private Q_SLOTS:
    void theWaitingProgramTakesTheNextLaunch()
    {
        BackendProcess backend;
        QVERIFY(installModel(backend));
        QVERIFY2(backend.start(warmHosts(0)), backend.output().constData());
        // Nothing waits before the first launch, which starts its own program.
        launchFromNothing(backend);
        QTRY_VERIFY_WITH_TIMEOUT(waitingPrograms(backend, 1), 20000);
        const qint64 waiting = pidOf(linesStartingWith(backend, QStringLiteral("ready")).first());

        const HttpResult r = backend.post(QStringLiteral("/api/models/alpha/launch"));
        QCOMPARE(r.status, 200);
        const QStringList pages = linesStartingWith(backend, QStringLiteral("page"));
        QCOMPARE(pages.size(), 1);
        QCOMPARE(pidOf(pages.first()), waiting);
        QVERIFY2(pages.first().contains(QStringLiteral("/model/alpha/index.html?fps=")),
                 qPrintable(pages.first()));
        QCOMPARE(linesStartingWith(backend, QStringLiteral("cold")).size(), 1);

        // Another program is started to wait for the launch after.
        QTRY_VERIFY_WITH_TIMEOUT(waitingPrograms(backend, 2), 20000);
        QVERIFY(pidOf(linesStartingWith(backend, QStringLiteral("ready")).last()) != waiting);
        QCOMPARE(backend.post(QStringLiteral("/api/models/alpha/launch")).status, 200);
        QCOMPARE(linesStartingWith(backend, QStringLiteral("page")).size(), 2);
        QCOMPARE(linesStartingWith(backend, QStringLiteral("cold")).size(), 1);
    }

    // The waiting program comes up at the launcher's display size and serves
    // the launches at that size; once the size changes, one at the new size
    // takes its place.
    void theWaitingProgramHasTheDisplaySize()
    {
        BackendProcess backend;
        QVERIFY(installModel(backend));
        QVERIFY2(backend.start(warmHosts(0)), backend.output().constData());
        const auto setScale = [&backend](int percent) {
            return backend
                .post(QStringLiteral("/api/settings"),
                      QJsonObject { { QStringLiteral("uiScale"), percent } })
                .status;
        };
        QCOMPARE(setScale(150), 200);
        launchFromNothing(backend);
        QTRY_VERIFY_WITH_TIMEOUT(waitingPrograms(backend, 1), 20000);
        QVERIFY(linesStartingWith(backend, QStringLiteral("ready"))
                    .first()
                    .startsWith(QStringLiteral("ready 150 ")));
        QCOMPARE(backend.post(QStringLiteral("/api/models/alpha/launch")).status, 200);
        QCOMPARE(linesStartingWith(backend, QStringLiteral("page")).size(), 1);
        QCOMPARE(linesStartingWith(backend, QStringLiteral("cold")).size(), 1);

        QTRY_COMPARE_WITH_TIMEOUT(linesStartingWith(backend, QStringLiteral("ready")).size(), 2,
                                  20000);
        QCOMPARE(setScale(125), 200);
        QCOMPARE(backend.post(QStringLiteral("/api/models/alpha/launch")).status, 200);
        QTRY_COMPARE_WITH_TIMEOUT(linesStartingWith(backend, QStringLiteral("cold")).size(), 2,
                                  10000);
        QCOMPARE(linesStartingWith(backend, QStringLiteral("page")).size(), 1);
        QTRY_COMPARE_WITH_TIMEOUT(linesStartingWith(backend, QStringLiteral("ready")).size(), 3,
                                  20000);
        QVERIFY(linesStartingWith(backend, QStringLiteral("ready"))
                    .last()
                    .startsWith(QStringLiteral("ready 125 ")));
    }

    void aLaunchWhoseWaitingProgramDiedStillOpensTheModel()
    {
        BackendProcess backend;
        QVERIFY(installModel(backend));
        // The next program is started a good while after the death, so the
        // launch below finds none waiting.
        QVERIFY2(backend.start(warmHosts(4000)), backend.output().constData());
        launchFromNothing(backend);
        QTRY_COMPARE_WITH_TIMEOUT(linesStartingWith(backend, QStringLiteral("ready")).size(), 1,
                                  20000);
        const qint64 waiting = pidOf(linesStartingWith(backend, QStringLiteral("ready")).first());
        QCOMPARE(::kill(pid_t(waiting), SIGKILL), 0);

        const HttpResult r = backend.post(QStringLiteral("/api/models/alpha/launch"));
        QCOMPARE(r.status, 200);
        QTRY_COMPARE_WITH_TIMEOUT(linesStartingWith(backend, QStringLiteral("cold")).size(), 2,
                                  10000);
        QVERIFY(linesStartingWith(backend, QStringLiteral("cold"))
                    .last()
                    .contains(QStringLiteral("/model/alpha/index.html?fps=")));
        QVERIFY(linesStartingWith(backend, QStringLiteral("page")).isEmpty());
        // And a new one waits for the next launch.
        QTRY_COMPARE_WITH_TIMEOUT(linesStartingWith(backend, QStringLiteral("ready")).size(), 2,
                                  20000);
    }
};

QTEST_GUILESS_MAIN(TestWarmModelHost)
#include "test_warm_model_host.moc"
