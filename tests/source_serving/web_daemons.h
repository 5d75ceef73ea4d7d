#pragma once

#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

namespace orvy::OrvyTest {

// A web daemon run as a child of the test on 127.0.0.1, with its configuration,
// logs and state in a temporary folder of its own. Stopped (SIGTERM, then
// SIGKILL) when the object goes.
class LoopbackDaemon
{
public:
    virtual ~LoopbackDaemon();

    quint16 port() const { return m_port; }
    QString baseUrl() const;
    // The access log's lines so far.
    QStringList accessLog() const;
    // Why start() failed, with what the daemon said.
    QString error() const { return m_error; }

protected:
    LoopbackDaemon();
    bool launch(const QString &program, const QStringList &arguments);
    QString workPath(const QString &name) const { return m_work.filePath(name); }
    bool writeWorkFile(const QString &name, const QString &text);
    bool fail(const QString &why);

    QTemporaryDir m_work;
    quint16 m_port = 0;

private:
    QProcess m_process;
    QString m_error;
};

// nginx serving one folder, with the server block a publisher would write:
// the snippet from docs/publishing included as it stands. The access log has
// one line per request: "<status> <uri> <If-None-Match sent, or ->".
class NginxSite : public LoopbackDaemon
{
public:
    // Empty when nginx is not installed.
    static QString program();

    bool start(const QString &siteRoot);
    static QString snippetFile();
};

// squid as a school's caching proxy, its cache in the temporary folder. The
// access log is squid's own format: "… TCP_MISS/200 … GET http://… …".
class SquidCache : public LoopbackDaemon
{
public:
    static QString program();

    bool start();
};

} // namespace orvy::OrvyTest
