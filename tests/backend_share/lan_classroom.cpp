/*
 * Builds two make-believe computers, 'a' and 'b', on one Linux machine, so that backends can find
 * and reach each other as on a real local network. Each computer is a network namespace holding
 * one end of a virtual cable, with its own D-Bus daemon and its own Avahi daemon. The classroom
 * sets this up in its constructor, or records why it can't, and owns every process started through
 * run(). A LanBackend starts the backend program inside one computer, learns its port and token
 * from the endpoint file, and sends it requests with curl from within the same namespace. The
 * classroom has to outlive its backends, and its destructor ends the programs before it deletes
 * the namespaces.
 */
#include "lan_classroom.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStandardPaths>
#include <QTest>

#include <csignal>
#include <unistd.h>

namespace orvy {

namespace {

// Marks the namespaces made here, so that removeLeftovers() can tell them from others on the
// machine.
const QString kPrefix = QStringLiteral("orvyt");

// Gives the exit code, or -1 when the program did not start, crashed or ran past 30 seconds. The
// output is standard output alone, and is left untouched when the wait fails.
int runAndWait(const QString &program, const QStringList &arguments, QByteArray *output = nullptr)
{
    QProcess process;
    process.start(program, arguments);
    if (!process.waitForFinished(30000)) {
        process.kill();
        process.waitForFinished();
        return -1;
    }
    if (output)
        *output = process.readAllStandardOutput();
    return process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
}

void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    if (file.open(QIODevice::WriteOnly))
        file.write(bytes);
}

} // namespace

// Names are built from the process id, so test programs can run side by side, but one process can
// have just one classroom at a time. A failure is not thrown; it is left as text in m_unavailable.
LanClassroom::LanClassroom()
    : m_prefix(kPrefix + QString::number(::getpid()))
{
    if (::geteuid() != 0) {
        m_unavailable = QStringLiteral("needs root to make network namespaces");
        return;
    }
    // The sbin folders are named outright because the daemons often live there and PATH may not
    // include them.
    for (const char *program : { "ip", "avahi-daemon", "dbus-daemon", "unshare", "curl" }) {
        if (QStandardPaths::findExecutable(QString::fromLatin1(program),
                                           { "/usr/sbin", "/usr/bin", "/sbin", "/bin" })
                .isEmpty()) {
            m_unavailable = QStringLiteral("%1 is not installed").arg(program);
            return;
        }
    }
    removeLeftovers();
    // build() names its own reason for some failures; the general one fills in for the rest.
    if (!build() && m_unavailable.isEmpty())
        m_unavailable = QStringLiteral("the namespaces could not be set up");
}

LanClassroom::~LanClassroom()
{
    // Programs first (the backends, then the daemons they talk to), then the
    // namespaces they ran in.
    for (auto it = m_processes.rbegin(); it != m_processes.rend(); ++it) {
        // Ended in reverse order of starting; each gets 5 seconds to go by itself before it is
        // killed.
        QProcess &process = **it;
        if (process.state() == QProcess::NotRunning)
            continue;
        process.terminate();
        if (!process.waitForFinished(5000)) {
            process.kill();
            process.waitForFinished(5000);
        }
    }
    m_processes.clear();
    // Set as soon as the first namespace exists, so a half-finished build is cleared away too. If
    // the second was never made, its delete fails and the result is ignored. The virtual cable
    // goes with the namespaces.
    if (m_made) {
        ip({ "netns", "del", namespaceOf('a') });
        ip({ "netns", "del", namespaceOf('b') });
    }
}

void LanClassroom::removeLeftovers()
{
    QByteArray list;
    runAndWait(QStringLiteral("ip"), { "netns", "list" }, &list);
    for (const QByteArray &line : list.split('\n')) {
        // The list may show an id after the name, so just the first word is taken. The empty piece
        // after the last line break fails the prefix test.
        const QString name = QString::fromLatin1(line.split(' ').first());
        if (!name.startsWith(kPrefix))
            continue;
        // orvyt<pid>-a: left behind when the test that made it was killed.
        const qint64 owner = name.mid(kPrefix.size()).section(u'-', 0, 0).toLongLong();
        // Signal 0 sends nothing and just asks whether the process exists, so namespaces of a test
        // still running are kept. In "orvyt4321-a" the owner is 4321. Text that is no number gives
        // 0, which must not reach kill(), where 0 means the caller's own process group.
        if (owner > 0 && ::kill(pid_t(owner), 0) != 0)
            runAndWait(QStringLiteral("ip"), { "netns", "del", name });
    }
}

QString LanClassroom::namespaceOf(char computer) const
{
    return m_prefix + u'-' + QLatin1Char(computer);
}

// Has to match the listen path that build() writes into bus.conf.
QString LanClassroom::busOf(char computer) const
{
    return QStringLiteral("unix:path=%1/%2/bus").arg(m_work.path()).arg(QLatin1Char(computer));
}

QString LanClassroom::addressOf(char computer)
{
    return computer == 'a' ? QStringLiteral("10.77.0.1") : QStringLiteral("10.77.0.2");
}

bool LanClassroom::ip(const QStringList &arguments)
{
    return runAndWait(QStringLiteral("ip"), arguments) == 0;
}

// The order matters: namespaces, then the cable between them, then addresses, then the bus, and
// Avahi last because it connects to the bus. Stops at the first step seen to fail and leaves the
// clearing up to the destructor.
bool LanClassroom::build()
{
    if (!m_work.isValid())
        return false;
    if (!ip({ "netns", "add", namespaceOf('a') })) {
        m_unavailable = QStringLiteral("ip netns add failed");
        return false;
    }
    m_made = true;
    if (!ip({ "netns", "add", namespaceOf('b') }))
        return false;
    // Linux allows 15 characters in an interface name: 5 for the prefix, up to 7 for the process
    // id and 2 here make 14.
    const QString linkA = m_prefix + QStringLiteral("va");
    const QString linkB = m_prefix + QStringLiteral("vb");
    // Both ends start out in the machine's own namespace and are then moved, one to each computer.
    // Addresses are given after the move, since moving an interface drops them.
    if (!ip({ "link", "add", linkA, "type", "veth", "peer", "name", linkB })
        || !ip({ "link", "set", linkA, "netns", namespaceOf('a') })
        || !ip({ "link", "set", linkB, "netns", namespaceOf('b') }))
        return false;
    // Has to exist beforehand, as the mount point for the private folder each Avahi daemon gets
    // below.
    QDir().mkpath(QStringLiteral("/run/avahi-daemon"));
    for (const char computer : { 'a', 'b' }) {
        const QString ns = namespaceOf(computer);
        const QString link = computer == 'a' ? linkA : linkB;
        // The /24 puts both addresses in one subnet, so they reach each other without a router.
        // Loopback starts down in a new namespace and LanBackend::request() needs it; multicast is
        // what Avahi's discovery runs on.
        if (!ip({ "-n", ns, "addr", "add", addressOf(computer) + QStringLiteral("/24"), "dev",
                  link })
            || !ip({ "-n", ns, "link", "set", "lo", "up" })
            || !ip({ "-n", ns, "link", "set", link, "up", "multicast", "on" }))
            return false;
        const QString folder = m_work.path() + u'/' + QLatin1Char(computer);
        QDir().mkpath(folder);
        writeFile(folder + QStringLiteral("/bus.conf"),
                  QStringLiteral("<busconfig><type>system</type><listen>unix:path=%1/bus</listen>"
                                 "<auth>EXTERNAL</auth><policy context=\"default\">"
                                 "<allow user=\"*\"/><allow own=\"*\"/>"
                                 "<allow send_type=\"method_call\"/>"
                                 "<allow send_destination=\"*\"/><allow receive_sender=\"*\"/>"
                                 "</policy></busconfig>")
                      .arg(folder)
                      .toUtf8());
        // Kept in the foreground, so that the process held in m_processes is the daemon itself and
        // the destructor can end it.
        run(computer, { "dbus-daemon", "--nofork", "--config-file=" + folder + "/bus.conf" });
        // The socket file appears once the bus listens; Avahi started earlier would find no bus.
        if (!QTest::qWaitFor([&] { return QFile::exists(folder + QStringLiteral("/bus")); }, 10000))
            return false;
        // Avahi is held to the virtual cable, and the computers announce themselves as room-a and
        // room-b.
        writeFile(folder + QStringLiteral("/avahi.conf"),
                  QStringLiteral("[server]\nhost-name=room-%1\nuse-ipv4=yes\nuse-ipv6=no\n"
                                 "allow-interfaces=%2\nenable-dbus=yes\n"
                                 "[publish]\npublish-workstation=no\n")
                      .arg(QLatin1Char(computer))
                      .arg(link)
                      .toUtf8());
        // The daemon's pid file has a fixed place: each one gets its own
        // /run/avahi-daemon in a mount namespace of its own.
        run(computer,
            { "unshare", "-m", "sh", "-c",
              "mount -t tmpfs none /run/avahi-daemon && exec avahi-daemon -f " + folder
                  + "/avahi.conf --no-drop-root --no-chroot --no-rlimits --no-proc-title" });
    }
    // Avahi has been started but not waited for, so callers have to allow time for discovery.
    return true;
}

// Starts a command inside a computer's namespace and points it at that computer's bus. The
// classroom keeps ownership; the returned pointer stays good until the classroom is destroyed.
QProcess *LanClassroom::run(char computer, const QStringList &command,
                            const QProcessEnvironment &extra)
{
    auto process = std::make_unique<QProcess>();
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("DBUS_SYSTEM_BUS_ADDRESS"), busOf(computer));
    // Added last, so the caller's values win over the inherited ones and the bus address.
    env.insert(extra);
    process->setProcessEnvironment(env);
    process->setProcessChannelMode(QProcess::MergedChannels);
    process->start(QStringLiteral("ip"),
                   QStringList { "netns", "exec", namespaceOf(computer) } + command);
    process->waitForStarted(10000);
    m_processes.push_back(std::move(process));
    return m_processes.back().get();
}

LanBackend::LanBackend(LanClassroom &room, char computer)
    : m_room(room)
    , m_computer(computer)
{
}

LanBackend::~LanBackend() = default; // the classroom ends the process

// Reading empties the buffer: each call gives what was printed since the one before, and nothing
// before start().
QByteArray LanBackend::output() const
{
    return m_process ? m_process->readAll() : QByteArray();
}

// Success means the endpoint file has appeared with a port and a token, for which it waits up to
// 30 seconds. request() needs both.
bool LanBackend::start()
{
    QProcessEnvironment env;
    env.insert(QStringLiteral("ORVY_UI_HOME"), m_home.path());
    env.insert(QStringLiteral("ORVY_BACKEND_STARTUP_CHECK"), QStringLiteral("off"));
    env.insert(QStringLiteral("LANG"), QStringLiteral("C.UTF-8"));
    env.insert(QStringLiteral("LC_ALL"), QStringLiteral("C.UTF-8"));
    m_process = m_room.run(
        m_computer, { qEnvironmentVariable("ORVY_BIN_DIR") + QStringLiteral("/orvy-backend") },
        env);
    const QString endpoint = dataRoot() + QStringLiteral("/ui-backend.json");
    return QTest::qWaitFor(
        [&] {
            // Opened anew on each try. A file caught half written does not parse, gives an empty
            // object and so leads to another try.
            QFile file(endpoint);
            if (!file.open(QIODevice::ReadOnly))
                return false;
            const QJsonObject o = QJsonDocument::fromJson(file.readAll()).object();
            m_port = quint16(o.value(QStringLiteral("port")).toInt());
            m_token = o.value(QStringLiteral("token")).toString().toLatin1();
            return m_port != 0 && !m_token.isEmpty();
        },
        30000);
}

LanBackend::Reply LanBackend::request(const QByteArray &method, const QString &path,
                                      const QJsonValue &body)
{
    QStringList command { "netns",
                          "exec",
                          m_room.namespaceOf(m_computer),
                          "curl",
                          "-sS",
                          "-X",
                          QString::fromLatin1(method),
                          "-H",
                          "X-ORVY-UI-Token: " + QString::fromLatin1(m_token),
                          "-w",
                          "\n%{http_code}" };
    // An undefined body sends none; any other value is sent as a JSON object.
    if (!body.isUndefined())
        command << "-H"
                << "Content-Type: application/json"
                << "--data-binary"
                << QString::fromUtf8(QJsonDocument(body.toObject()).toJson(QJsonDocument::Compact));
    command << QStringLiteral("http://127.0.0.1:%1%2").arg(m_port).arg(path);
    QByteArray output;
    runAndWait(QStringLiteral("ip"), command, &output);
    Reply reply;
    // curl was told to add a line break and the status after the body, so the last line break is
    // the divider: {"ok":true} and 200 split at index 11. The body may hold line breaks of its
    // own. With no output at all the status is 0.
    const qsizetype split = output.lastIndexOf('\n');
    reply.status = output.mid(split + 1).trimmed().toInt();
    const QJsonDocument document = QJsonDocument::fromJson(output.left(split));
    // A body that is not JSON ends up as an empty object.
    reply.json = document.isArray() ? QJsonValue(document.array()) : QJsonValue(document.object());
    return reply;
}

} // namespace orvy
