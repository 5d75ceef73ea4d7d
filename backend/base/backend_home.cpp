/*
 * Derives the backend's file locations from one root fixed at construction. The path getters only
 * build strings and never touch the disk; ensure() is what creates the folders, so it has to
 * succeed before files are written into them.
 */
#include "base/backend_home.h"

#include "common/home_rule.h"

#include <QDir>

namespace orvy::backend {

// Made absolute once, so a relative root does not move when the working directory changes later.
BackendHome::BackendHome(QString root)
    : m_root(QDir::cleanPath(QDir(root).absolutePath()))
{
}

BackendHome BackendHome::fromEnvironment()
{
    return BackendHome(HomeRule::rootFor(InstallLayout::ofRunningProgram()));
}

QString BackendHome::dataRoot() const
{
    return m_root + QStringLiteral("/.ORVY");
}
QString BackendHome::modelRoot() const
{
    return dataRoot() + QStringLiteral("/model");
}
QString BackendHome::modelDataRoot() const
{
    return dataRoot() + QStringLiteral("/data");
}
QString BackendHome::stagingRoot() const
{
    return dataRoot() + QStringLiteral("/staging");
}
QString BackendHome::cacheRoot() const
{
    return dataRoot() + QStringLiteral("/cache");
}
QString BackendHome::launcherRoot() const
{
    return dataRoot() + QStringLiteral("/launcher");
}
QString BackendHome::settingsFile() const
{
    return dataRoot() + QStringLiteral("/settings.json");
}
QString BackendHome::endpointFile() const
{
    return dataRoot() + QStringLiteral("/ui-backend.json");
}

QString BackendHome::lessonsFile() const
{
    return dataRoot() + QStringLiteral("/lessons.json");
}

QString BackendHome::teacherPinFile() const
{
    return dataRoot() + QStringLiteral("/teacher.json");
}

bool BackendHome::ensure() const
{
    QDir dir;
    // mkpath() also makes missing parents, .ORVY among them, and accepts folders that already
    // exist. The first failure ends the loop, leaving the folders made so far.
    for (const QString &path :
         { modelRoot(), modelDataRoot(), stagingRoot(), cacheRoot(), launcherRoot() }) {
        if (!dir.mkpath(path))
            return false;
    }
    return true;
}

} // namespace orvy::backend
