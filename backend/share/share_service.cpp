/*
 * Keeps one listener and its network announcement in line with the share setting, and reports both
 * as JSON. start() and change() go through run(), which compares the wanted settings with
 * m_running and reopens the listener only when it has to. change() tries new settings before it
 * saves them, and runs the former ones again if either step fails. urls() and state() go by
 * m_port, where 0 means that nothing is served. After stop() nothing can be started again.
 */
#include "share/share_service.h"

#include <QJsonArray>
#include <QNetworkInterface>

namespace orvy::backend {

namespace {

// Any code other than exactly "en" gets the Chinese text, "en-US" included.
QString inLanguage(const QString &language, const QString &zh, const QString &en)
{
    return language == u"en" ? en : zh;
}

QString urlFor(const QHostAddress &address, quint16 port)
{
    // An IPv6 address has colons of its own, so it needs brackets to keep the port apart.
    if (address.protocol() == QAbstractSocket::IPv6Protocol)
        return QStringLiteral("http://[%1]:%2/").arg(address.toString()).arg(port);
    return QStringLiteral("http://%1:%2/").arg(address.toString()).arg(port);
}

} // namespace

// Members are built in the header's order: m_front is given m_tree, and the callback of m_nearby
// reads m_announcer, so both must stay declared after what they use. The callback asks for the
// name at the time of use, because a changed setting can change it.
ShareService::ShareService(SettingsStore &settings, QString modelRoot, QString version,
                           QObject *parent)
    : QObject(parent)
    , m_settings(settings)
    , m_tree(std::move(modelRoot))
    , m_front(m_tree)
    , m_options(ShareFront::Options::fromEnvironment())
    , m_announcer(std::move(version))
    , m_nearby([this] { return m_announcer.announcedName(); })
{
}

ShareService::~ShareService()
{
    stop();
}

void ShareService::start()
{
    const ShareSettings &wanted = m_settings.current().share;
    if (!wanted.enabled)
        return;
    QString error;
    if (!run(wanted, &error))
        qWarning("cannot share the models on port %d: %s", wanted.port, qPrintable(error));
}

void ShareService::stop()
{
    if (m_stopped)
        return;
    // Set for good: run() refuses from here on, so a late change() cannot reopen the port during
    // shutdown.
    m_stopped = true;
    m_announcer.withdraw();
    m_front.stop();
    m_port = 0;
}

bool ShareService::run(const ShareSettings &wanted, QString *error)
{
    if (m_stopped) {
        *error = QStringLiteral("the backend is stopping");
        return false;
    }
    // A new name alone keeps the listener open: with sharing on at port 8080, a patch to port 8081
    // closes and reopens it, while a new name only reaches announce() below. Turning sharing off
    // also counts as a restart, and the early return then leaves the listener closed.
    const bool restart = !wanted.enabled || !m_front.isListening() || wanted.port != m_running.port;
    if (restart) {
        m_announcer.withdraw();
        m_front.stop();
        m_port = 0;
    }
    // Recorded even if listen() fails below, so change() must copy the former value before it
    // calls run().
    m_running = wanted;
    m_error.clear();
    if (!wanted.enabled)
        return true;
    if (restart) {
        m_port = m_front.listen(quint16(wanted.port), m_options, error);
        if (m_port == 0) {
            m_error = *error;
            return false;
        }
    }
    // Sharing works by address without a daemon; only the announcement is lost.
    QString why;
    if (!m_announcer.announce(wanted.name, m_port, &why))
        qInfo("the shared models are not announced on the network: %s", qPrintable(why));
    return true;
}

ShareService::Outcome ShareService::change(const QJsonObject &patch, const QString &language,
                                           QString *error)
{
    const ShareSettings before = m_settings.current().share;
    QString problem;
    const auto wanted = before.patched(patch, language, &problem);
    if (!wanted) {
        *error = problem;
        return Outcome::Invalid;
    }
    const ShareSettings running = m_running;
    if (!run(*wanted, &problem)) {
        *error = inLanguage(language, QStringLiteral("无法在端口 %1 上共享模型：%2"),
                            QStringLiteral("Cannot share the models on port %1: %2"))
                     .arg(wanted->port)
                     .arg(problem);
        // run() may have closed the old listener by now, so the former settings are started again.
        // A second failure goes to `ignored`, and the caller is told of the first.
        QString ignored;
        run(running, &ignored);
        return Outcome::NotStarted;
    }
    if (m_settings.storeMember(QStringLiteral("share"), wanted->toJson(), language, error)
        != SettingsStore::PatchResult::Applied) {
        QString ignored;
        run(running, &ignored);
        return Outcome::NotSaved;
    }
    return Outcome::Applied;
}

QStringList ShareService::urls() const
{
    if (m_port == 0)
        return {};
    if (!m_options.bindAddress.isEmpty())
        return { urlFor(QHostAddress(m_options.bindAddress), m_port) };
    QStringList out;
    for (const QNetworkInterface &interface : QNetworkInterface::allInterfaces()) {
        const auto flags = interface.flags();
        if (!flags.testFlag(QNetworkInterface::IsUp)
            || flags.testFlag(QNetworkInterface::IsLoopBack))
            continue;
        for (const QNetworkAddressEntry &entry : interface.addressEntries()) {
            const QHostAddress address = entry.ip();
            // A link-local IPv6 address cannot be typed on another computer:
            // it needs this computer's name for the interface.
            if (address.isLoopback() || address.isLinkLocal())
                continue;
            out.append(urlFor(address, m_port));
        }
    }
    // Loopback last: it reaches only this computer, which is what a test wants.
    out.append(urlFor(QHostAddress::LocalHost, m_port));
    return out;
}

QJsonObject ShareService::state() const
{
    const ShareSettings &s = m_settings.current().share;
    QJsonObject o { { QStringLiteral("enabled"), s.enabled },
                    { QStringLiteral("name"), s.name },
                    { QStringLiteral("port"), s.port },
                    { QStringLiteral("listening"), m_port != 0 },
                    { QStringLiteral("urls"), QJsonArray::fromStringList(urls()) },
                    { QStringLiteral("announcedAs"), m_announcer.announcedName() } };
    if (s.enabled && m_port == 0 && !m_error.isEmpty())
        o.insert(QStringLiteral("error"), m_error);
    return o;
}

QJsonObject ShareService::nearby(const QString &language)
{
    // Tried on each call, so a daemon that comes up later is picked up by the next request. The
    // first list may be empty, as services arrive through later signals.
    if (!m_nearby.start())
        return { { QStringLiteral("available"), false },
                 { QStringLiteral("sources"), QJsonArray() },
                 { QStringLiteral("message"),
                   inLanguage(
                       language,
                       QStringLiteral("无法发现局域网中的模型源：系统没有运行 Avahi 服务。"
                                      "仍可输入地址添加模型源。"),
                       QStringLiteral("Discovery on this network is unavailable: no Avahi "
                                      "daemon runs on this system. A source can still be added "
                                      "by its address.")) } };
    return { { QStringLiteral("available"), true },
             { QStringLiteral("sources"), m_nearby.list() } };
}

} // namespace orvy::backend
