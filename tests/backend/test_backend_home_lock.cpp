#include "support/backend_process.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcessEnvironment>
#include <QtTest>

using namespace orvy;

namespace {

QProcessEnvironment homeOf(const BackendProcess &other)
{
    QProcessEnvironment env;
    env.insert(QStringLiteral("ORVY_UI_HOME"), other.home());
    return env;
}

qint64 announcedPid(const BackendProcess &backend)
{
    QFile file(backend.dataRoot() + QStringLiteral("/ui-backend.json"));
    if (!file.open(QIODevice::ReadOnly))
        return -1;
    return QJsonDocument::fromJson(file.readAll())
        .object()
        .value(QStringLiteral("pid"))
        .toInteger(-1);
}

} // namespace

// Two launchers opened at once each start a backend on the same home; only the
// first may keep it.
class BackendHomeLockTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void aSecondBackendOnTheSameHomeEndsAndLeavesTheFirstAlone()
    {
        BackendProcess first;
        QVERIFY2(first.start(), first.output().constData());
        const QByteArray firstToken = first.token();

        BackendProcess second;
        QVERIFY(!second.start(homeOf(first)));
        QCOMPARE(second.terminate(), 3); // it had ended by itself, with this code
        const QString said = QString::fromLocal8Bit(second.output());
        QVERIFY2(
            said.contains(QStringLiteral("another backend (pid %1) already keeps its data in %2")
                              .arg(first.processId())
                              .arg(first.dataRoot())),
            qPrintable(said));

        // The first one's announcement and token still stand, and it answers.
        QCOMPARE(announcedPid(first), first.processId());
        QCOMPARE(first.token(), firstToken);
        QCOMPARE(first.get(QStringLiteral("/api/health")).status, 200);
        QCOMPARE(first.terminate(), 0);
    }

    void aLockLeftByABackendThatDiedIsTakenOver()
    {
        BackendProcess backend;
        QVERIFY2(backend.start(), backend.output().constData());
        backend.killHard();
        QVERIFY(QFile::exists(backend.dataRoot() + QStringLiteral("/backend.lock")));

        // The same home again.
        QVERIFY2(backend.start(), backend.output().constData());
        QCOMPARE(backend.terminate(), 0);
    }
};

QTEST_GUILESS_MAIN(BackendHomeLockTest)
#include "test_backend_home_lock.moc"
