// Opening a folder or a link hands it to the desktop's opener; the backend
// answers only once the opener has said how that went (or has been busy for
// the whole wait), so an opener that fails or cannot be run is an error reply
// with its reason, never a success.
#include "support/backend_process.h"

#include <QDir>
#include <QFile>
#include <QJsonObject>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <QTest>

using namespace orvy;

class TestBackendOpener : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_dir;
    std::unique_ptr<BackendProcess> m_backend;

    QString openerPath() const { return m_dir.filePath(QStringLiteral("opener")); }

    bool writeOpener(const QByteArray &body, bool executable)
    {
        QFile file(openerPath());
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            return false;
        file.write("#!/bin/sh\n" + body + "\n");
        file.close();
        QFileDevice::Permissions permissions = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
        if (executable)
            permissions |= QFileDevice::ExeOwner;
        return file.setPermissions(permissions);
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        QVERIFY(writeOpener("exit 0", true));
        m_backend = std::make_unique<BackendProcess>();
        QProcessEnvironment extra;
        extra.insert(QStringLiteral("ORVY_BACKEND_OPENER"), openerPath());
        // Long enough for a shell script to end even on a busy machine; the
        // row that never ends waits this long.
        extra.insert(QStringLiteral("ORVY_BACKEND_OPENER_WAIT_MS"), QStringLiteral("4000"));
        QVERIFY2(m_backend->start(extra), m_backend->output().constData());
        QVERIFY(QDir().mkpath(m_backend->home() + QStringLiteral("/.ORVY/model/alpha")));
    }

    void cleanupTestCase()
    {
        if (m_backend)
            QCOMPARE(m_backend->terminate(), 0);
    }

    void theOpenersVerdictIsTheReply_data()
    {
        QTest::addColumn<QByteArray>("opener");
        QTest::addColumn<bool>("executable");
        QTest::addColumn<int>("status");
        QTest::addColumn<QStringList>("inMessage");

        QTest::newRow("opens") << QByteArray("exit 0") << true << 200 << QStringList();
        QTest::newRow("no method available")
            << QByteArray("echo \"xdg-open: no method available for opening '$1'\" >&2\nexit 3")
            << true << 500
            << QStringList { QStringLiteral("no method available for opening"),
                             QStringLiteral("3") };
        QTest::newRow("crashes") << QByteArray("kill -SEGV $$") << true << 500
                                 << QStringList { QStringLiteral("opener") };
        QTest::newRow("cannot start")
            << QByteArray("exit 0") << false << 500 << QStringList { QStringLiteral("opener") };
        // Some openers stay until the window they show is closed.
        QTest::newRow("still busy at the end of the wait")
            << QByteArray("sleep 20") << true << 200 << QStringList();
    }
    void theOpenersVerdictIsTheReply()
    {
        QFETCH(QByteArray, opener);
        QFETCH(bool, executable);
        QFETCH(int, status);
        QFETCH(QStringList, inMessage);
        QVERIFY(writeOpener(opener, executable));

        const QList<std::pair<QString, QJsonObject>> requests {
            { QStringLiteral("/api/shell/open-folder"),
              QJsonObject { { QStringLiteral("path"),
                              m_backend->home() + QStringLiteral("/.ORVY/model/alpha") } } },
            { QStringLiteral("/api/shell/open-url"),
              QJsonObject { { QStringLiteral("url"), QStringLiteral("https://example.org/") } } },
        };
        for (const auto &[path, body] : requests) {
            const HttpResult reply = m_backend->post(path, body);
            QVERIFY2(reply.status == status, qPrintable(path + ": " + reply.body));
            const QString message = reply.json[QStringLiteral("message")].toString();
            if (status == 200)
                QVERIFY(reply.json[QStringLiteral("ok")].toBool());
            for (const QString &part : inMessage)
                QVERIFY2(message.contains(part), qPrintable(path + ": " + message));
        }
    }
};

QTEST_MAIN(TestBackendOpener)
#include "test_backend_opener.moc"
