// "Open model folder" on the real backend with a stand-in for the desktop's
// opener: when the opener fails or cannot be run, the settings page shows the
// backend's reason as a failure (the danger pill, read out with its text),
// never in the success pill.
#include "accessibility/install_accessibility.h"
#include "core/api/api_client.h"
#include "core/i18n.h"
#include "core/palette.h"
#include "core/shell_controller.h"
#include "pages/settings/settings_header.h"
#include "pages/settings/settings_view.h"
#include "pages/settings/storage_card.h"
#include "support/backend_process.h"
#include "support/scoped_env.h"
#include "widgets/components/orvy_pill.h"

#include <QAccessible>
#include <QFile>
#include <QPushButton>
#include <QTemporaryDir>
#include <QtTest>

using namespace orvy;
using OrvyTest::ScopedEnv;

class TestOpenFolderEndToEnd : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // The palette and language are process-wide and the reasons are matched in English, so they
    // are fixed before any widget exists.
    void initTestCase()
    {
        installAccessibility();
        OrvyColors::setDark(true);
        I18n::setLanguage(QStringLiteral("en"));
    }

    // Two ways to fail: the opener runs and reports an error, or it cannot be run at all.
    void aFailedOpenerIsShownAsAFailure_data()
    {
        QTest::addColumn<QByteArray>("opener");
        QTest::addColumn<bool>("executable");
        QTest::addColumn<QString>("reason");
        // The script prints its reason to standard error and exits with 3. The shell puts the
        // folder's path in place of $1, so the test looks only for the part of the message before
        // it.
        QTest::newRow("no method available")
            << QByteArray("echo \"xdg-open: no method available for opening '$1'\" >&2\nexit 3")
            << true << QStringLiteral("no method available");
        // The script would succeed if it ran, so the missing execute permission alone causes this
        // failure.
        QTest::newRow("cannot start")
            << QByteArray("exit 0") << false << QStringLiteral("could not be started");
    }
    void aFailedOpenerIsShownAsAFailure()
    {
        QFETCH(QByteArray, opener);
        QFETCH(bool, executable);
        QFETCH(QString, reason);

        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        QFile script(dir.filePath(QStringLiteral("opener")));
        QVERIFY(script.open(QIODevice::WriteOnly));
        script.write("#!/bin/sh\n" + opener + "\n");
        // Closing writes the text out, and Linux refuses to execute a file that is still open for
        // writing.
        script.close();
        // setPermissions() replaces the whole set, so a row without ExeOwner has no execute bit
        // whatever the file was created with. Read permission stays, as the shell must read the
        // script.
        QFileDevice::Permissions permissions = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
        if (executable)
            permissions |= QFileDevice::ExeOwner;
        QVERIFY(script.setPermissions(permissions));

        BackendProcess backend;
        QProcessEnvironment extra;
        extra.insert(QStringLiteral("ORVY_BACKEND_OPENER"), script.fileName());
        QVERIFY2(backend.start(extra), backend.output().constData());
        // The variables must be in place before the process state is reset and the controller is
        // made, and they take their values from the backend that has just started.
        ScopedEnv baseUrl("ORVY_UI_BASE_URL", backend.baseUrl().toUtf8());
        ScopedEnv token("ORVY_UI_TOKEN", backend.token());
        ScopedEnv port("ORVY_UI_PORT", std::nullopt);
        ScopedEnv home("ORVY_UI_HOME", backend.home().toUtf8());
        OrvyApi::resetProcessState();
        ShellController controller;

        SettingsView view(&controller);
        view.resize(1200, 900);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        // The test does not start the controller up itself, so it waits here until the record has
        // arrived; the storage card is used only after that.
        QTRY_VERIFY_WITH_TIMEOUT(controller.settings().has_value(), 20000);
        QTRY_VERIFY(view.storageCard()->isVisible());

        QTest::mouseClick(view.storageCard()->openFolderButton(), Qt::LeftButton);
        // The pill appears only once the backend has tried the opener and answered, hence the long
        // wait.
        QTRY_VERIFY_WITH_TIMEOUT(view.header()->noticePill(), 20000);
        OrvyPill *pill = view.header()->noticePill();
        QVERIFY2(pill->label().contains(reason), qPrintable(pill->label()));
        // The expected colours are computed from the palette in force, so the check names the
        // danger role and not a fixed colour.
        const OrvyPillColours danger = OrvyPill::colours(OrvyColors::danger(), false);
        QCOMPARE(pill->currentColours().foreground, danger.foreground);
        QAccessibleInterface *spoken = QAccessible::queryAccessibleInterface(pill);
        QVERIFY(spoken);
        // Assistive technology gets the same words as the screen, reason included.
        QCOMPARE(spoken->text(QAccessible::Name), pill->label());
        // A failed opener must not disturb the backend, which still ends with exit code 0.
        QCOMPARE(backend.terminate(), 0);
    }
};

QTEST_MAIN(TestOpenFolderEndToEnd)
#include "test_open_folder_end_to_end.moc"
