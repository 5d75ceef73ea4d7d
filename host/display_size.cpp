/*
 * Settles Qt's scale factor before the application object exists, taking a usable one from the
 * environment first and the remembered look second.
 */
#include "display_size.h"

#include "common/launcher_look.h"

#include <QFileInfo>

namespace orvy {

QString DisplaySize::programFolder(const char *argv0)
{
    // Linux names the running program itself; elsewhere argv[0] has to do.
    const QFileInfo self(QStringLiteral("/proc/self/exe"));
    // The canonical path follows the link to the real program file.
    if (self.exists())
        return QFileInfo(self.canonicalFilePath()).absolutePath();
    return QFileInfo(QString::fromLocal8Bit(argv0)).absolutePath();
}

int DisplaySize::applyRemembered(const char *argv0)
{
    if (const auto inForce = LauncherLook::percentOf(qgetenv("QT_SCALE_FACTOR")))
        return *inForce;
    const LauncherLook look = LauncherLook::read(LauncherLook::fileFor(programFolder(argv0)));
    // 100 percent is Qt's unscaled size, so nothing is written for it.
    if (look.uiScale != 100)
        qputenv("QT_SCALE_FACTOR", LauncherLook::scaleFactorText(look.uiScale));
    return look.uiScale;
}

} // namespace orvy
