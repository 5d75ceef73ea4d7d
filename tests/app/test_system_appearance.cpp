// The desktop's appearance read from the settings portal, over a session bus
// of the test's own with a portal the test plays: the answer is awaited
// without holding up whoever made the object, a change heard before the
// answer wins over it, and without a bus to ask the portal is not asked.
#include "app/system_appearance.h"
#include "support/scoped_env.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVariant>
#include <QFile>
#include <QProcess>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>
#include <utility>

using namespace orvy;
using OrvyTest::ScopedEnv;

namespace {

const QString kService = QStringLiteral("org.freedesktop.portal.Desktop");
const QString kPath = QStringLiteral("/org/freedesktop/portal/desktop");
const QString kInterface = QStringLiteral("org.freedesktop.portal.Settings");
const QString kGroup = QStringLiteral("org.freedesktop.appearance");

QVariant wrapped(uint scheme)
{
    // As the portal sends it: the value in a variant, in a variant.
    return QVariant::fromValue(QDBusVariant(QVariant::fromValue(QDBusVariant(scheme))));
}

} // namespace

// Plays the settings portal: keeps every Read waiting until the test answers.
class FakePortal : public QObject
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.portal.Settings")

public:
    explicit FakePortal(const QDBusConnection &bus)
        : m_bus(bus)
    {
    }

    int waiting() const { return int(m_reads.size()); }

    void answer(uint scheme)
    {
        for (const QDBusMessage &read : std::exchange(m_reads, {}))
            m_bus.send(read.createReply(wrapped(scheme)));
    }

    void announce(const QString &key, uint scheme)
    {
        QDBusMessage signal
            = QDBusMessage::createSignal(kPath, kInterface, QStringLiteral("SettingChanged"));
        signal << kGroup << key << QVariant::fromValue(QDBusVariant(scheme));
        m_bus.send(signal);
    }

public Q_SLOTS:
    QDBusVariant Read(const QString &, const QString &, const QDBusMessage &message)
    {
        message.setDelayedReply(true);
        m_reads << message;
        return {};
    }

private:
    QDBusConnection m_bus;
    QList<QDBusMessage> m_reads;
};

// Counts the portal's change signals as the interface's own connection
// receives them, so a test knows what has arrived there.
class SignalCounter : public QObject
{
    Q_OBJECT
public:
    int count = 0;

public Q_SLOTS:
    void onSettingChanged(const QString &, const QString &, const QDBusVariant &) { ++count; }
};

class TestSystemAppearance : public QObject
{
    Q_OBJECT

    QProcess m_daemon;
    std::unique_ptr<FakePortal> m_portal;

private Q_SLOTS:
    void initTestCase()
    {
        const QString daemon = QStandardPaths::findExecutable(QStringLiteral("dbus-daemon"));
        if (daemon.isEmpty())
            QSKIP("dbus-daemon is missing: install dbus (scripts/install-deps.sh)");
        m_daemon.start(daemon,
                       { QStringLiteral("--session"), QStringLiteral("--nofork"),
                         QStringLiteral("--print-address=1") });
        QVERIFY(m_daemon.waitForStarted());
        QTRY_VERIFY_WITH_TIMEOUT(m_daemon.canReadLine(), 20000);
        const QByteArray address = m_daemon.readLine().trimmed();
        QVERIFY(!address.isEmpty());
        // Before anything in this process has looked for the session bus.
        qputenv("DBUS_SESSION_BUS_ADDRESS", address);

        QDBusConnection portalBus
            = QDBusConnection::connectToBus(QString::fromUtf8(address), QStringLiteral("portal"));
        QVERIFY(portalBus.isConnected());
        m_portal = std::make_unique<FakePortal>(portalBus);
        QVERIFY(portalBus.registerService(kService));
        QVERIFY(portalBus.registerObject(kPath, m_portal.get(), QDBusConnection::ExportAllSlots));
    }

    void cleanupTestCase()
    {
        m_portal.reset();
        QDBusConnection::disconnectFromBus(QStringLiteral("portal"));
        m_daemon.kill();
        m_daemon.waitForFinished();
    }

    void answerComesAfterTheObjectIsMade()
    {
        OrvySystemAppearance appearance(false, true);
        QSignalSpy changed(&appearance, &OrvySystemAppearance::changed);
        // Asked, and made without waiting for the answer: the palette's
        // verdict stands meanwhile.
        QTRY_COMPARE_WITH_TIMEOUT(m_portal->waiting(), 1, 20000);
        QVERIFY(!appearance.isDark());
        QCOMPARE(changed.size(), 0);

        m_portal->answer(1);
        QTRY_COMPARE_WITH_TIMEOUT(changed.size(), 1, 20000);
        QCOMPARE(changed.first().first().toBool(), true);
        QVERIFY(appearance.isDark());
    }

    void changeHeardFirstWinsOverALateAnswer()
    {
        SignalCounter heard;
        QDBusConnection::sessionBus().connect(
            kService, kPath, kInterface, QStringLiteral("SettingChanged"), &heard,
            SLOT(onSettingChanged(QString, QString, QDBusVariant)));
        OrvySystemAppearance appearance(false, true);
        QTRY_COMPARE_WITH_TIMEOUT(m_portal->waiting(), 1, 20000);

        m_portal->announce(QStringLiteral("color-scheme"), 1);
        m_portal->answer(2);
        // A setting the appearance does not follow, sent last: once it is
        // heard, everything sent before it has been handled.
        m_portal->announce(QStringLiteral("contrast"), 0);
        QTRY_COMPARE_WITH_TIMEOUT(heard.count, 2, 20000);
        QCoreApplication::processEvents();
        QVERIFY(appearance.isDark());
    }

    void busIsAskedForOnlyWhereOneExists_data()
    {
        QTest::addColumn<bool>("address");
        QTest::addColumn<bool>("userBusSocket");
        QTest::addColumn<bool>("exists");
        QTest::newRow("address") << true << false << true;
        QTest::newRow("per-user socket") << false << true << true;
        QTest::newRow("neither") << false << false << false;
    }
    void busIsAskedForOnlyWhereOneExists()
    {
        QFETCH(bool, address);
        QFETCH(bool, userBusSocket);
        QFETCH(bool, exists);
        QTemporaryDir runtime;
        if (userBusSocket) {
            QFile socket(runtime.filePath(QStringLiteral("bus")));
            QVERIFY(socket.open(QIODevice::WriteOnly));
        }
        ScopedEnv busAddress("DBUS_SESSION_BUS_ADDRESS",
                             address ? std::optional(QByteArray("unix:path=/nonexistent"))
                                     : std::nullopt);
        ScopedEnv runtimeDir("XDG_RUNTIME_DIR", runtime.path().toUtf8());
        QCOMPARE(OrvySystemAppearance::sessionBusExists(), exists);
    }
};

QTEST_MAIN(TestSystemAppearance)
#include "test_system_appearance.moc"
