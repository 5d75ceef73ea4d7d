/*
 * Runs real nginx and squid processes on a loopback port for tests. Each start() picks a port,
 * writes a configuration into the object's temporary folder and hands the program to launch(),
 * which waits until the port accepts a connection or the process has ended. Both daemons are kept
 * in the foreground, so the QProcess in the base class is the daemon itself and the base
 * destructor can stop it. Failures pass through fail(), which stores the text that error() returns
 * and gives back the false that start() hands on.
 */
#include "web_daemons.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QStandardPaths>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>

#include <grp.h>
#include <pwd.h>
#include <unistd.h>

namespace orvy::OrvyTest {

namespace {

// Given to findExecutable(), these folders are searched instead of PATH, so a daemon in an sbin
// folder is found even when the user's PATH lacks it.
const QStringList kSystemFolders { QStringLiteral("/usr/sbin"), QStringLiteral("/usr/bin"),
                                   QStringLiteral("/usr/local/sbin") };

// A loopback port free a moment ago. The daemon binds it itself; should another
// process take it first, the daemon fails to start and says so.
quint16 freePort()
{
    QTcpServer probe;
    // Port 0 lets the system choose. The probe closes when it goes out of scope, which frees the
    // number for the daemon.
    if (!probe.listen(QHostAddress::LocalHost, 0))
        return 0;
    return probe.serverPort();
}

bool answers(quint16 port)
{
    QTcpSocket socket;
    socket.connectToHost(QHostAddress::LocalHost, port);
    // A completed TCP connection is enough. The short limit lets launch() soon look at the process
    // again.
    return socket.waitForConnected(200);
}

} // namespace

LoopbackDaemon::LoopbackDaemon()
{
    // With both streams merged, readAll() in launch() can quote whatever the daemon printed.
    m_process.setProcessChannelMode(QProcess::MergedChannels);
}

LoopbackDaemon::~LoopbackDaemon()
{
    if (m_process.state() == QProcess::NotRunning)
        return;
    m_process.terminate();
    // The temporary folder is a member, so it is removed only after this body has waited for the
    // daemon that writes into it.
    if (!m_process.waitForFinished(10000)) {
        m_process.kill();
        m_process.waitForFinished(5000);
    }
}

QString LoopbackDaemon::baseUrl() const
{
    return QStringLiteral("http://127.0.0.1:%1/").arg(m_port);
}

QStringList LoopbackDaemon::accessLog() const
{
    QFile file(m_work.filePath(QStringLiteral("access.log")));
    // A log that does not exist yet reads the same as one without lines.
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(file.readAll()).split(u'\n', Qt::SkipEmptyParts);
}

bool LoopbackDaemon::writeWorkFile(const QString &name, const QString &text)
{
    QFile file(m_work.filePath(name));
    // The file is closed on return, so its text is on disk before a daemon is started to read it.
    return file.open(QIODevice::WriteOnly) && file.write(text.toUtf8()) >= 0;
}

bool LoopbackDaemon::fail(const QString &why)
{
    m_error = why;
    return false;
}

bool LoopbackDaemon::launch(const QString &program, const QStringList &arguments)
{
    m_process.start(program, arguments);
    if (!m_process.waitForStarted(10000))
        return fail(program + QStringLiteral(" did not start: ") + m_process.errorString());
    // qWaitFor() keeps events running. It also ends when the process does, so a rejected
    // configuration is reported at once and not after 30 seconds; hence the state is looked at
    // again below.
    const bool up = QTest::qWaitFor(
        [this] { return m_process.state() == QProcess::NotRunning || answers(m_port); }, 30000);
    if (!up || m_process.state() == QProcess::NotRunning)
        return fail(program + QStringLiteral(" is not listening on 127.0.0.1:")
                    + QString::number(m_port) + QStringLiteral(": ")
                    + QString::fromUtf8(m_process.readAll()));
    return true;
}

QString NginxSite::program()
{
    return QStandardPaths::findExecutable(QStringLiteral("nginx"), kSystemFolders);
}

QString NginxSite::snippetFile()
{
    return qEnvironmentVariable("ORVY_SOURCE_DIR")
        + QStringLiteral("/docs/publishing/orvy-source.nginx.conf");
}

bool NginxSite::start(const QString &siteRoot)
{
    m_port = freePort();
    for (const char *folder : { "body", "proxy", "fastcgi", "uwsgi", "scgi" })
        QDir(m_work.path()).mkpath(QString::fromLatin1(folder));
    // With "daemon off" nginx does not fork away from QProcess. The first arg() fills every %1,
    // the second the port, the last both remaining paths.
    const QString config = QStringLiteral(R"(daemon off;
master_process off;
worker_processes 1;
pid %1/nginx.pid;
error_log %1/error.log warn;
events { worker_connections 256; }
http {
  log_format orvy '$status $request_uri $http_if_none_match';
  access_log %1/access.log orvy;
  client_body_temp_path %1/body;
  proxy_temp_path %1/proxy;
  fastcgi_temp_path %1/fastcgi;
  uwsgi_temp_path %1/uwsgi;
  scgi_temp_path %1/scgi;
  default_type application/octet-stream;
  server {
    listen 127.0.0.1:%2;
    root %3;
    include %4;
  }
}
)")
                               .arg(m_work.path())
                               .arg(m_port)
                               .arg(siteRoot, snippetFile());
    if (!writeWorkFile(QStringLiteral("nginx.conf"), config))
        return fail(QStringLiteral("cannot write nginx.conf"));
    return launch(program(),
                  { QStringLiteral("-p"), m_work.path(), QStringLiteral("-c"),
                    workPath(QStringLiteral("nginx.conf")), QStringLiteral("-e"),
                    workPath(QStringLiteral("error.log")) });
}

QString SquidCache::program()
{
    return QStandardPaths::findExecutable(QStringLiteral("squid"), kSystemFolders);
}

bool SquidCache::start()
{
    m_port = freePort();
    // Run as root, squid gives its rights up to its own user, who must then
    // be able to write its cache and logs here.
    const passwd *proxyUser = ::geteuid() == 0 ? ::getpwnam("proxy") : nullptr;
    if (::geteuid() == 0 && !proxyUser)
        return fail(QStringLiteral("squid runs as the user \"proxy\", which does not exist"));
    // A zero shutdown_lifetime lets squid leave at once on SIGTERM, well inside the destructor's
    // ten seconds.
    QString config = QStringLiteral(R"(http_port 127.0.0.1:%2
acl loopback src 127.0.0.1/32
http_access allow loopback
http_access deny all
cache_dir ufs %1/cache 64 4 16
cache_mem 8 MB
maximum_object_size 64 MB
access_log stdio:%1/access.log squid
cache_log %1/cache.log
cache_store_log none
pid_filename %1/squid.pid
coredump_dir %1
netdb_filename none
visible_hostname orvy-test
pinger_enable off
dns_nameservers 127.0.0.1
shutdown_lifetime 0 seconds
)")
                         .arg(m_work.path())
                         .arg(m_port);
    if (proxyUser)
        config += QStringLiteral("cache_effective_user proxy\n");
    if (!writeWorkFile(QStringLiteral("squid.conf"), config))
        return fail(QStringLiteral("cannot write squid.conf"));
    // The cache folder and squid.conf must exist before the ownership change below, which covers
    // only what is already there.
    QDir(m_work.path()).mkpath(QStringLiteral("cache"));
    if (proxyUser) {
        QDirIterator each(m_work.path(), QDir::AllEntries | QDir::NoDotAndDotDot,
                          QDirIterator::Subdirectories);
        // The iterator lists what is inside the work folder but not the folder itself, which
        // QTemporaryDir opens to its owner alone.
        [[maybe_unused]] int ignored = ::chown(QFile::encodeName(m_work.path()).constData(),
                                               proxyUser->pw_uid, proxyUser->pw_gid);
        while (each.hasNext())
            ignored = ::chown(QFile::encodeName(each.next()).constData(), proxyUser->pw_uid,
                              proxyUser->pw_gid);
    }
    // The cache's folders are made first, by a run of their own.
    QProcess makeCache;
    makeCache.setProcessChannelMode(QProcess::MergedChannels);
    makeCache.start(program(),
                    { QStringLiteral("-z"), QStringLiteral("-N"), QStringLiteral("-f"),
                      workPath(QStringLiteral("squid.conf")) });
    if (!makeCache.waitForFinished(60000) || makeCache.exitCode() != 0)
        return fail(QStringLiteral("squid -z failed: ") + QString::fromUtf8(makeCache.readAll()));
    return launch(
        program(),
        { QStringLiteral("-N"), QStringLiteral("-f"), workPath(QStringLiteral("squid.conf")) });
}

} // namespace orvy::OrvyTest
