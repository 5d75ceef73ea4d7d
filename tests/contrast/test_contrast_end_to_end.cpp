/*
 * Follows the contrast setting through the running program: a real backend process stores it, the
 * interface loads it, and the colour painted in the sidebar shows whether it took effect. The test
 * saves "high" through the controller, asks the backend directly whether it was kept, then clears
 * the process state and starts the interface a second time. The backend must be running before the
 * interface starts, because the environment points the interface at the backend's home folder.
 */
#include "app/app_root.h"
#include "app/orvy_ui_app.h"
#include "core/api/records.h"
#include "core/palette.h"
#include "core/shell_controller.h"
#include "host_api/app_entry.h"
#include "host_api/method_channel.h"
#include "host_api/plugin_registry.h"
#include "pixel_contrast.h"
#include "shell/nav_button.h"
#include "shell/shell_page.h"
#include "shell/sidebar.h"
#include "support/backend_process.h"
#include "support/process_state.h"
#include "support/scoped_env.h"

#include <qcoro/qcorotask.h>

#include <QtTest>

using namespace orvy;
using OrvyTest::ScopedEnv;

namespace {

// The interface started the way the host starts it, on the real backend.
struct Started
{
    Started()
    {
        window.resize(1280, 800);
        window.show();
        context.window = &window;
        context.windowChannel = &channel;
        context.plugins = &plugins;
        app = std::make_unique<OrvyUiApp>(context);
    }
    ShellPage *shell() const { return qobject_cast<ShellPage *>(app->root()->shell()); }
    ShellController *controller() const { return app->controller(); }
    // The colour the selected sidebar entry is painted in.
    QColor selectedEntryColour() const
    {
        // The fill covers more of the entry than its icon and text do, so the most frequent colour
        // is the fill.
        ShellNavButton *home = shell()->sidebar()->navButtons().first();
        return OrvyTest::PixelContrast { home->grab().toImage() }.dominant(home->rect());
    }

    OrvyPluginRegistry plugins;
    QWidget window;
    OrvyMethodChannel channel { QStringLiteral("orvy/window") };
    OrvyHostContext context;
    // Declared last so that it is destroyed first: the window, channel and plugins it reaches
    // through the context outlive it.
    std::unique_ptr<OrvyUiApp> app;
};

// Reads the high-contrast table directly without switching the palette, so it can be compared
// while the standard look is active.
QColor highAccentSoft(bool dark)
{
    return OrvyTokens::forBrightness(dark ? OrvyBrightness::Dark : OrvyBrightness::Light,
                                     OrvyPalette::accent(), OrvyContrast::High)
        .accentSoft;
}

} // namespace

// The contrast setting from the backend to the look: saved through the API,
// kept by the backend, applied to the palette at once and at the next start.
class TestContrastEndToEnd : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init() { OrvyTest::resetProcessState(); }
    void cleanup() { OrvyTest::resetProcessState(); }

    void savedContrastChangesTheLookAndIsKept()
    {
        BackendProcess backend;
        QVERIFY(backend.start());
        ScopedEnv home("ORVY_UI_HOME", backend.home().toUtf8());
        ScopedEnv noBaseUrl("ORVY_UI_BASE_URL", std::nullopt);
        ScopedEnv noPort("ORVY_UI_PORT", std::nullopt);
        ScopedEnv noToken("ORVY_UI_TOKEN", std::nullopt);
        QCOMPARE(backend.get(QStringLiteral("/api/settings")).json["contrast"].toString(),
                 QStringLiteral("standard"));

        {
            Started started;
            QTRY_VERIFY(started.controller()->settings().has_value());
            QTRY_COMPARE(started.shell()->content(), ShellPage::Content::Page);
            QCOMPARE(OrvyPalette::contrast(), OrvyContrast::Standard);
            const bool dark = OrvyColors::isDark();
            QCOMPARE(started.selectedEntryColour(), OrvyColors::accentSoft());
            // If both looks had the same colour here, the comparison after saving would prove
            // nothing.
            QVERIFY(started.selectedEntryColour() != highAccentSoft(dark));

            // waitFor() runs the event loop until the save has finished, so settings and palette
            // are compared at once. The repaint may come later, hence the retry on the painted
            // colour.
            QCoro::waitFor(started.controller()->saveSettings(
                SettingsPatch { .contrast = QStringLiteral("high") }));
            QCOMPARE(started.controller()->settings()->contrast, QStringLiteral("high"));
            QCOMPARE(OrvyPalette::contrast(), OrvyContrast::High);
            QTRY_COMPARE(started.selectedEntryColour(), highAccentSoft(dark));
        }
        QCOMPARE(backend.get(QStringLiteral("/api/settings")).json["contrast"].toString(),
                 QStringLiteral("high"));

        // The next start reads it from the backend before anything is drawn.
        OrvyTest::resetProcessState();
        // The first interface is gone and the palette has been reset, so High can now come from
        // the stored setting alone.
        Started again;
        QTRY_COMPARE(OrvyPalette::contrast(), OrvyContrast::High);
        QTRY_COMPARE(again.shell()->content(), ShellPage::Content::Page);
        QTRY_COMPARE(again.selectedEntryColour(), highAccentSoft(OrvyColors::isDark()));
        backend.terminate();
    }
};

QTEST_MAIN(TestContrastEndToEnd)
#include "test_contrast_end_to_end.moc"
