#include "app_entry.h"
#if __has_include("theme/apply_theme.h") && __has_include("api/api_client.h") // TEMP-GUARD
#include "app/orvy_ui_app.h"
#define ORVY_SHELL_READY 1
#endif

#include <QApplication>

// Entry of the interface library: the host has made the application and the
// window; the root application builds everything into that window and lives
// until the process ends.
extern "C" Q_DECL_EXPORT int orvyAppStart(const OrvyHostContext *context)
{
    if (!context || !context->window || !qApp)
        return 1;
#ifdef ORVY_SHELL_READY
    new OrvyUiApp(*context, qApp);
#endif
    return 0;
}
