/*
 * Checks the remembered look at two levels. The first tests use the file format directly: a round
 * trip, fallbacks for missing or bad content, and the conversion between percent and scale factor.
 * The last one runs a controller's bootstrap against a scripted HTTP server and reads back the
 * file that this leaves behind.
 */
#include "common/launcher_look.h"
#include "core/i18n.h"
#include "core/shell_controller.h"
#include "support/process_state.h"
#include "support/scoped_env.h"
#include "support/scripted_http_server.h"
#include "support/task_runner.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QtTest>

using namespace orvy;

// What the launcher remembers of the look: the file itself, and that the
// shell controller writes each applied record's look into it.
class TestLauncherLook : public QObject
{
    Q_OBJECT

    static void writeRaw(const QString &file, const QByteArray &bytes)
    {
        // WriteOnly truncates, so a second call replaces the earlier content. The file is closed
        // when the helper returns, so the bytes are on hand for the read that follows.
        QFile out(file);
        QVERIFY(out.open(QIODevice::WriteOnly));
        out.write(bytes);
    }

private Q_SLOTS:
    void init() { OrvyTest::resetProcessState(); }
    void cleanup() { OrvyTest::resetProcessState(); }

    void writtenAndReadBack()
    {
        QTemporaryDir dir;
        // The folder "deeper" does not exist in the fresh directory, so write has to create
        // missing parents to pass.
        const QString file = dir.filePath(QStringLiteral("deeper/launcher-look.json"));
        const LauncherLook look { QStringLiteral("en"), QStringLiteral("light"),
                                  QStringLiteral("high"), 175 };
        QVERIFY(look.write(file));
        QCOMPARE(LauncherLook::read(file), look);
    }

    void nothingOrNonsenseGivesTheDefaults()
    {
        QTemporaryDir dir;
        QCOMPARE(LauncherLook::read(dir.filePath(QStringLiteral("absent.json"))), LauncherLook {});
        const QString file = dir.filePath(QStringLiteral("look.json"));
        // Fields are judged one by one: the numeric language is dropped and the scale of 110 reads
        // back as 100, yet the valid theme is kept.
        writeRaw(file, "{\"language\": 5, \"theme\": \"dark\", \"uiScale\": 110}");
        const LauncherLook look = LauncherLook::read(file);
        QCOMPARE(look.language, QString());
        QCOMPARE(look.theme, QStringLiteral("dark"));
        QCOMPARE(look.uiScale, 100);
        writeRaw(file, "not json");
        QCOMPARE(LauncherLook::read(file), LauncherLook {});
    }

    void scaleFactors()
    {
        // The factor is the percent divided by 100 without trailing zeros, so 125 gives "1.25" and
        // 200 gives "2".
        QCOMPARE(LauncherLook::scaleFactorText(100), QByteArray("1"));
        QCOMPARE(LauncherLook::scaleFactorText(125), QByteArray("1.25"));
        QCOMPARE(LauncherLook::scaleFactorText(200), QByteArray("2"));
        // The reverse direction multiplies by 100, so "1.75" gives 175. Surrounding spaces are
        // accepted, while words and negative numbers give no value.
        QCOMPARE(LauncherLook::percentOf("1.75"), std::optional<int>(175));
        QCOMPARE(LauncherLook::percentOf(" 2 "), std::optional<int>(200));
        QVERIFY(!LauncherLook::percentOf(""));
        QVERIFY(!LauncherLook::percentOf("big"));
        QVERIFY(!LauncherLook::percentOf("-1"));
    }

    // The look of the settings the backend answers with is remembered, so the
    // next start and a later backend-down card show it.
    void theControllerRemembersTheAppliedLook()
    {
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral(".ORVY/launcher-look.json"));
        // The server must be listening before its base URL is put into the environment, and it is
        // declared before the controller so that it outlives it.
        OrvyTest::ScriptedHttpServer server;
        server.listen();
        const QJsonObject settings {
            { "language", "en" }, { "theme", "light" }, { "contrast", "high" }, { "uiScale", 150 }
        };
        server.on("GET", "/api/health",
                  OrvyTest::ScriptedReply::json(QJsonObject { { "ok", true } }));
        server.on("GET", "/api/settings", OrvyTest::ScriptedReply::json(settings));
        OrvyTest::ScopedEnv base("ORVY_UI_BASE_URL", server.baseUrl().toUtf8());
        OrvyTest::ScopedEnv token("ORVY_UI_TOKEN", QByteArray("t"));
        // Repeated here although init already did it, because the variables above were set after
        // that reset and the controller is built next.
        OrvyApi::resetProcessState();

        ShellController controller;
        // Set before bootstrap, since the look is written while the fetched settings are applied.
        controller.setLookFile(file);
        auto started = OrvyTest::runTask(controller.bootstrap());
        QVERIFY2(started.succeeded(), qPrintable(started.failureText()));
        QVERIFY(controller.settings());
        QCOMPARE(LauncherLook::read(file),
                 (LauncherLook { QStringLiteral("en"), QStringLiteral("light"),
                                 QStringLiteral("high"), 150 }));

        // Without a file nothing is written anywhere.
        ShellController quiet;
        // Only the default path is checked; this controller is never bootstrapped.
        QVERIFY(quiet.lookFile().isEmpty());
    }
};

QTEST_GUILESS_MAIN(TestLauncherLook)
#include "test_launcher_look.moc"
