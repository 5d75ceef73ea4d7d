#include "app/orvy_ui_app.h"

#include "accessibility/install_accessibility.h"
#include "app/app_root.h"
#include "app/startup_tour.h"
#include "app/system_appearance.h"
#include "core/backend_starter.h"
#include "core/i18n.h"
#include "core/shell_controller.h"
#include "host_api/app_entry.h"
#include "host_api/startup_trace.h"
#include "shell/shell_page.h"
#include "theme/apply_theme.h"
#include "window_chrome/orvy_window.h"

#include "common/launcher_look.h"

#include <QApplication>

namespace orvy {

OrvyUiApp::OrvyUiApp(const OrvyHostContext &context, QObject *parent)
    : QObject(parent)
    , m_controller(new ShellController(context.initialPage, {}, this))
{
    if (!context.backendProgram.isEmpty())
        m_controller->setBackendStarter(
            std::make_unique<orvy::BackendStarter>(context.backendProgram));
    if (!context.initialLesson.isEmpty())
        m_controller->setStartLesson(context.initialLesson);
    OrvyWindow::setChannel(context.windowChannel);
    m_controller->setDisplaySizeApplier(
        [](int percent) { return OrvyWindow::setDisplaySize(percent); });
    // Until the backend's settings arrive, and for as long as it cannot be
    // reached, the window speaks and looks as the user last chose.
    const QString lookFile = LauncherLook::defaultFile();
    m_controller->setLookFile(lookFile);
    const LauncherLook look = LauncherLook::read(lookFile);
    if (!look.language.isEmpty())
        I18n::setLanguage(look.language);
    if (!look.theme.isEmpty())
        OrvyPalette::applyTheme(look.theme);
    if (!look.contrast.isEmpty())
        OrvyPalette::applyContrast(look.contrast);
    // Screen readers and the keyboard reach everything from the first frame.
    orvy::installAccessibility();
    // The platform palette says what the desktop looks like only until our own
    // theme replaces it, so it is read first.
    auto *appearance
        = new OrvySystemAppearance(OrvySystemAppearance::darkFromPalette(), true, this);
    m_root = new OrvyAppRoot(
        context.window, appearance,
        [this, plugins = context.plugins](QWidget *parent) {
            return new ShellPage(m_controller, parent, plugins);
        },
        [](bool dark) {
            applyOrvyTheme(*qApp, dark ? OrvyBrightness::Dark : OrvyBrightness::Light);
        },
        this);
    connect(&I18n::instance(), &I18n::languageChanged, m_root, &OrvyAppRoot::onLanguageChanged);
    m_root->start();
    if (const int rounds = orvy::StartupTrace::tourRounds(); rounds > 0)
        new orvy::StartupTour(m_controller, context.window, rounds, this);
}

} // namespace orvy
