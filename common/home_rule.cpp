/*
 * Chooses a root folder for the program: factsFor() gathers what the environment and file system
 * say, and rootFor() decides from those facts by order of precedence.
 */
#include "common/home_rule.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace orvy {

QString HomeRule::rootFor(const Facts &facts)
{
    // A relative value is resolved against the working directory: "../data" from /opt/app gives
    // /opt/data.
    if (!facts.environmentHome.isEmpty())
        return QDir::cleanPath(QDir(facts.environmentHome).absolutePath());
    // The marker wins even in an installed or read-only folder; without it the folder must be
    // writable and not installed.
    if (facts.hasPortableMarker || (facts.programFolderWritable && !facts.installed))
        return facts.programFolder;
    return facts.userDataFolder;
}

HomeRule::Facts HomeRule::factsFor(const InstallLayout &layout)
{
    Facts facts;
    facts.environmentHome = qEnvironmentVariable("ORVY_UI_HOME");
    facts.programFolder = layout.programFolder();
    facts.hasPortableMarker
        = QFileInfo::exists(layout.programFolder() + u'/' + QLatin1String(kPortableMarker));
    facts.programFolderWritable = QFileInfo(layout.programFolder()).isWritable();
    facts.installed = layout.isInstalled();
    facts.userDataFolder = userDataFolder();
    return facts;
}

QString HomeRule::userDataFolder()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation)
        + QStringLiteral("/Brisvel/ORVY");
}

} // namespace orvy
