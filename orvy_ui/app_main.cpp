#include "app/orvy_ui_app.h"
#include "host_api/app_entry.h"

#include <QApplication>

using namespace orvy;

// Entry of the interface library: the host has made the application and the
// window; the root application builds everything into that window and lives
// until the process ends.
extern "C" Q_DECL_EXPORT int orvyAppStart(const OrvyHostContext *context)
{
    if (!context || !context->window || !qApp)
        return 1;
    new OrvyUiApp(*context, qApp);
    return 0;
}
