// The settings page in the whole interface on the real backend: a change of
// theme and of language reaches settings.json and the window at once, the page
// stays in front while the shell is rebuilt around it, and both survive a
// restart of the backend and the interface.
#include "app/app_root.h"
#include "app/orvy_ui_app.h"
#include "core/api/api_client.h"
#include "core/i18n.h"
#include "core/palette.h"
#include "core/shell_controller.h"
#include "host_api/app_entry.h"
#include "host_api/method_channel.h"
#include "host_api/plugin_registry.h"
#include "pages/settings/appearance_card.h"
#include "pages/settings/general_card.h"
#include "pages/settings/language_list.h"
#include "pages/settings/settings_header.h"
#include "pages/settings/settings_view.h"
#include "shell/shell_page.h"
#include "support/backend_process.h"
#include "support/scoped_env.h"
#include "widgets/components/orvy_page_header.h"
#include "widgets/components/orvy_text.h"
#include "widgets/controls/orvy_segmented_buttons.h"

#include <QAbstractItemView>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPointer>
#include <QtTest>

using namespace orvy;
using OrvyTest::ScopedEnv;

namespace {

// The interface started as the host starts it, on the settings page.
struct Started
{
    Started()
    {
        window.resize(1280, 860);
        window.show();
        context.window = &window;
        context.windowChannel = &channel;
        context.plugins = &plugins;
        context.initialPage = 3;
        app = std::make_unique<OrvyUiApp>(context);
    }
    ShellPage *shell() const { return qobject_cast<ShellPage *>(app->root()->shell()); }
    SettingsView *page() const
    {
        return shell() ? qobject_cast<SettingsView *>(shell()->currentPage()) : nullptr;
    }

    QWidget window;
    OrvyMethodChannel channel { QStringLiteral("orvy/window") };
    OrvyPluginRegistry plugins;
    OrvyHostContext context;
    std::unique_ptr<OrvyUiApp> app;
};

QJsonObject storedSettings(const BackendProcess &backend)
{
    QFile file(backend.dataRoot() + QStringLiteral("/settings.json"));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QJsonDocument::fromJson(file.readAll()).object();
}

} // namespace

class TestSettingsEndToEnd : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void themeAndLanguageFollowAndAreKept()
    {
        OrvyApi::resetProcessState();
        I18n::setLanguage(QStringLiteral("zh-CN"));
        OrvyPalette::setMode(OrvyThemeMode::Dark);
        BackendProcess backend;
        backend.writeSettings(QJsonObject { { "language", "zh-CN" }, { "theme", "dark" } });
        QVERIFY2(backend.start(), backend.output().constData());
        // The interface finds the backend the way it does on a user's machine:
        // through the announcement in the home, also after the restart below.
        ScopedEnv home("ORVY_UI_HOME", backend.home().toUtf8());
        ScopedEnv noBaseUrl("ORVY_UI_BASE_URL", std::nullopt);
        ScopedEnv noPort("ORVY_UI_PORT", std::nullopt);
        ScopedEnv noToken("ORVY_UI_TOKEN", std::nullopt);

        auto started = std::make_unique<Started>();
        QTRY_VERIFY_WITH_TIMEOUT(started->page(), 20000);
        QVERIFY(OrvyColors::isDark());
        QPointer<SettingsView> darkPage = started->page();
        QPointer<ShellPage> darkShell = started->shell();
        QTRY_COMPARE(darkPage->state()->syncedRevision(),
                     std::optional<int>(started->app->controller()->settingsRevision()));

        // Light: the window changes before the backend answers; the shell is
        // built anew, and the settings page is in front again.
        OrvySegmentedButtons *theme = darkPage->appearanceCard()->themeChoice();
        QTRY_VERIFY(!theme->segmentRect(1).isEmpty());
        QTest::mouseClick(theme, Qt::LeftButton, {}, theme->segmentRect(1).center());
        QVERIFY(!OrvyColors::isDark());
        QTRY_VERIFY(darkShell.isNull());
        QTRY_VERIFY(darkPage.isNull());
        QTRY_COMPARE(storedSettings(backend).value("theme").toString(), QString("light"));
        QTRY_VERIFY(started->page());
        QTRY_COMPARE(started->page()->appearanceCard()->themeChoice()->selected(), 1);
        QCOMPARE(started->app->controller()->pageIndex(), 3);
        QVERIFY(!OrvyColors::isDark());

        // English: every text switches, on a settings page built for it.
        QTRY_COMPARE(started->page()->state()->syncedRevision(),
                     std::optional<int>(started->app->controller()->settingsRevision()));
        LanguageList *list = started->page()->generalCard()->languageList();
        QTRY_VERIFY(list->isVisible() && list->height() > 0);
        QCOMPARE(list->currentData().toString(), QString("zh-CN"));
        QCOMPARE(list->itemData(list->currentIndex() + 1).toString(), QString("en"));
        list->setFocus(Qt::TabFocusReason);
        list->showPopup();
        QTRY_VERIFY(list->view()->isVisible());
        QTest::keyClick(list->view(), Qt::Key_Down);
        QTest::keyClick(list->view(), Qt::Key_Return);
        QTRY_COMPARE(I18n::language(), QString("en"));
        QTRY_COMPARE(storedSettings(backend).value("language").toString(), QString("en"));
        QTRY_VERIFY(started->page());
        QTRY_COMPARE(started->page()->header()->header()->titleText()->text(), QString("Settings"));
        QCOMPARE(started->page()->generalCard()->languageList()->currentData().toString(),
                 QString("en"));

        // Both the interface and the backend start again: both choices hold.
        started.reset();
        QCOMPARE(backend.terminate(), 0);
        I18n::setLanguage(QStringLiteral("zh-CN"));
        OrvyPalette::setMode(OrvyThemeMode::Dark);
        OrvyApi::resetProcessState();
        QVERIFY2(backend.start(), backend.output().constData());
        started = std::make_unique<Started>();
        QTRY_VERIFY_WITH_TIMEOUT(started->page(), 20000);
        QTRY_VERIFY(!OrvyColors::isDark());
        QTRY_COMPARE(I18n::language(), QString("en"));
        QTRY_VERIFY(started->page());
        QTRY_COMPARE(started->page()->appearanceCard()->themeChoice()->selected(), 1);
        QCOMPARE(started->page()->generalCard()->languageList()->currentData().toString(),
                 QString("en"));
        QCOMPARE(started->app->controller()->settings()->theme, QString("light"));
        started.reset();
        backend.terminate();
    }
};

QTEST_MAIN(TestSettingsEndToEnd)
#include "test_settings_end_to_end.moc"
