// A school's caching proxy (a real squid) between the backends and the
// publisher's nginx: model files are plain cacheable requests, so the second
// PC to download a model is served from the proxy's cache. The environment's
// proxy is used, no_proxy passes it by, and the "proxy" setting overrides both.
#include "finished_download.h"
#include "published_tree.h"
#include "support/backend_process.h"
#include "support/closed_port.h"
#include "web_daemons.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QtTest>

using namespace orvy;
using namespace orvy::OrvyTest;

namespace {

// Has to be the same in the settings and in the download request.
const QString kSourceId = QStringLiteral("district");

// Sets eight variables and blanks six of them, so that only the two arguments can steer the
// backend, whatever proxies the machine running the tests has set.
QProcessEnvironment proxyEnvironment(const QString &httpProxy, const QString &noProxy)
{
    QProcessEnvironment env;
    for (const char *name :
         { "https_proxy", "HTTP_PROXY", "HTTPS_PROXY", "NO_PROXY", "all_proxy", "ALL_PROXY" })
        env.insert(QString::fromLatin1(name), QString());
    env.insert(QStringLiteral("http_proxy"), httpProxy);
    env.insert(QStringLiteral("no_proxy"), noProxy);
    return env;
}

} // namespace

// One nginx and one squid serve the whole class, so squid's cache and log carry over from test to
// test. The cache test must run first, as it expects a cold cache and counts lines from the start
// of the log. Qt Test runs the slots in the order they are declared.
class TestSourceThroughSquid : public QObject
{
    Q_OBJECT

private:
    // Declared before the two servers, so it is destroyed after them, and nginx's folder outlasts
    // the nginx object.
    QTemporaryDir m_work;
    PublishedTree m_published;
    std::unique_ptr<NginxSite> m_nginx;
    std::unique_ptr<SquidCache> m_squid;

    // The full URL, as squid logs it for a plain HTTP request. It is the file that `alphaScript`
    // generates.
    QString scriptUrl() const
    {
        return m_nginx->baseUrl() + QStringLiteral("model/alpha/js/app.js");
    }

    // squid's lines for the model's script, from line `from` on.
    QStringList scriptLines(qsizetype from = 0) const
    {
        // `from` counts lines of the whole log, not just those for the script, so it must be a
        // size taken from `accessLog()`.
        QStringList lines;
        for (const QString &line : m_squid->accessLog().mid(from)) {
            if (line.contains(scriptUrl()))
                lines << line;
        }
        return lines;
    }

    // A fresh home with the district's source; the settings may name a proxy.
    void installAlpha(const QProcessEnvironment &env, const QString &proxySetting = {})
    {
        BackendProcess backend;
        QJsonObject settings {
            { QStringLiteral("sources"),
              QJsonArray {
                  QJsonObject { { QStringLiteral("id"), kSourceId },
                                { QStringLiteral("name"), QStringLiteral("District") },
                                { QStringLiteral("url"), m_nginx->baseUrl() },
                                { QStringLiteral("publicKey"), m_published.publicKey() } } } }
        };
        // Without a setting the key is left out altogether, which leaves the choice of proxy to
        // the environment.
        if (!proxySetting.isEmpty())
            settings.insert(QStringLiteral("proxy"), proxySetting);
        backend.writeSettings(settings);
        QVERIFY(backend.start(env));
        const QJsonObject job = finishedDownload(backend, kSourceId, QStringLiteral("alpha"));
        QVERIFY2(job.value(QStringLiteral("state")).toString() == u"Completed",
                 qPrintable(job.value(QStringLiteral("error")).toString()));
    }

private Q_SLOTS:
    void initTestCase()
    {
        if (NginxSite::program().isEmpty())
            QSKIP("nginx is not installed (scripts/install-deps.sh installs it)");
        if (SquidCache::program().isEmpty())
            QSKIP("squid is not installed (scripts/install-deps.sh installs it)");
        QVERIFY(m_work.isValid());
        QString error;
        QVERIFY2(m_published.make(m_work.filePath(QStringLiteral("publisher")), &error),
                 qPrintable(error));
        m_nginx = std::make_unique<NginxSite>();
        // nginx serves the published tree itself, without a copy, since no test here changes a
        // file in it.
        QVERIFY2(m_nginx->start(m_published.tree()), qPrintable(m_nginx->error()));
        m_squid = std::make_unique<SquidCache>();
        QVERIFY2(m_squid->start(), qPrintable(m_squid->error()));
    }

    void theSecondPcIsServedFromTheProxysCache()
    {
        const QString proxy = m_squid->baseUrl();
        installAlpha(proxyEnvironment(proxy, {}));
        // squid writes its line once the reply has gone out.
        QTRY_COMPARE_WITH_TIMEOUT(scriptLines().size(), 1, 10000);
        QVERIFY2(scriptLines().first().contains(QStringLiteral("MISS")),
                 qPrintable(scriptLines().first()));

        // This backend starts without the model, so it has to request the script again, and the
        // same URL lets squid answer from its cache.
        installAlpha(proxyEnvironment(proxy, {}));
        QTRY_COMPARE_WITH_TIMEOUT(scriptLines().size(), 2, 10000);
        const QString second = scriptLines().at(1);
        // Matches the squid result codes that end in `_HIT` with status 200, such as `TCP_HIT/200`
        // and `TCP_MEM_HIT/200`, so it does not matter whether the copy came from disk or memory.
        QVERIFY2(second.contains(QStringLiteral("_HIT/200")), qPrintable(second));
    }

    void theProxyIsChosenByEnvironmentAndSetting_data()
    {
        QTest::addColumn<QString>("httpProxy"); // "squid", "dead" or ""
        QTest::addColumn<QString>("noProxy");
        QTest::addColumn<QString>("setting"); // the "proxy" setting: "squid" or ""
        QTest::addColumn<bool>("throughSquid");

        QTest::newRow("http_proxy") << "squid"
                                    << ""
                                    << "" << true;
        // The same proxy as in the row above, so the difference in outcome comes from `no_proxy`
        // alone.
        QTest::newRow("no_proxy passes it by") << "squid"
                                               << "127.0.0.1"
                                               << "" << false;
        // The install can only complete if the setting wins, because nothing answers at the
        // address in the environment.
        QTest::newRow("the setting overrides a dead http_proxy") << "dead"
                                                                 << ""
                                                                 << "squid" << true;
        // `http_proxy` is empty and `no_proxy` would rule a proxy out, so lines in squid's log can
        // only come from the setting.
        QTest::newRow("the setting overrides no_proxy") << ""
                                                        << "127.0.0.1"
                                                        << "squid" << true;
    }

    void theProxyIsChosenByEnvironmentAndSetting()
    {
        QFETCH(QString, httpProxy);
        QFETCH(QString, noProxy);
        QFETCH(QString, setting);
        QFETCH(bool, throughSquid);
        // Turns the words in the rows into addresses. An empty word gives an empty string, which
        // as a setting means that none is written.
        const auto address = [this](const QString &which) {
            if (which == u"squid")
                return m_squid->baseUrl();
            if (which == u"dead")
                return QStringLiteral("http://127.0.0.1:%1/").arg(closedPort());
            return QString();
        };
        // By now squid may hold the script from earlier installs, and their lines are in the log.
        // Only lines after this mark count, and a hit is as good as a miss, since both show that
        // the request went through squid.
        const qsizetype before = m_squid->accessLog().size();
        installAlpha(proxyEnvironment(address(httpProxy), noProxy), address(setting));
        if (throughSquid) {
            QTRY_VERIFY_WITH_TIMEOUT(!scriptLines(before).isEmpty(), 10000);
        } else {
            // Nothing of this download reaches squid: not even the index.
            const QStringList lines = m_squid->accessLog().mid(before);
            QVERIFY2(lines.isEmpty(), qPrintable(lines.join(u'\n')));
        }
    }
};

// No test needs a window, so a main without a GUI is enough. Its application object still provides
// the event handling that the timed waits depend on.
QTEST_GUILESS_MAIN(TestSourceThroughSquid)
#include "test_source_through_squid.moc"
