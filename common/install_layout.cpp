/*
 * Settles once, in the constructor, whether the folders are spread out; the three folder getters
 * then answer from that stored flag without looking at the disk again.
 */
#include "common/install_layout.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

// ORVY_*_DIR_FROM_PROGRAMS come from the build configuration
// (cmake/OrvyInstallDirs.cmake), so they match where `cmake --install` puts things.

namespace orvy {

InstallLayout::InstallLayout(QString programFolder)
    : m_programFolder(QDir::cleanPath(QDir(programFolder).absolutePath()))
{
    // installedFolder() builds on m_programFolder, so that must be set first. A missing folder, or
    // a plain file of that name, gives false.
    m_installed = QFileInfo(installedFolder(ORVY_LIBRARY_DIR_FROM_PROGRAMS)).isDir();
}

InstallLayout InstallLayout::ofRunningProgram()
{
    return InstallLayout(QCoreApplication::applicationDirPath());
}

QString InstallLayout::installedFolder(const char *relativeToPrograms) const
{
    // cleanPath folds the dots away: "../share" seen from /opt/bin gives /opt/share.
    return QDir::cleanPath(m_programFolder + u'/' + QString::fromUtf8(relativeToPrograms));
}

QString InstallLayout::libraryFolder() const
{
    return m_installed ? installedFolder(ORVY_LIBRARY_DIR_FROM_PROGRAMS) : m_programFolder;
}

QString InstallLayout::helperFolder() const
{
    return m_installed ? installedFolder(ORVY_HELPER_DIR_FROM_PROGRAMS) : m_programFolder;
}

QString InstallLayout::dataFolder() const
{
    return m_installed ? installedFolder(ORVY_DATA_DIR_FROM_PROGRAMS) : m_programFolder;
}

} // namespace orvy
