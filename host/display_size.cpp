#include "display_size.h"

#include "common/launcher_look.h"

namespace orvy {

int DisplaySize::applyRemembered(const QString &lookFile)
{
    if (const auto inForce = LauncherLook::percentOf(qgetenv("QT_SCALE_FACTOR")))
        return *inForce;
    const LauncherLook look
        = LauncherLook::read(lookFile.isEmpty() ? LauncherLook::defaultFile() : lookFile);
    if (look.uiScale != 100)
        qputenv("QT_SCALE_FACTOR", LauncherLook::scaleFactorText(look.uiScale));
    return look.uiScale;
}

} // namespace orvy
