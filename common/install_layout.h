#pragma once

#include <QString>

namespace orvy {

// Where the parts of the program lie, seen from the folder of the running
// program. A build tree or a portable copy keeps everything in that one folder.
// An installed copy spreads it over the usual install folders (programs in
// bin, the private libraries in lib/<architecture>/orvy, helper programs in
// libexec/orvy, data in share/orvy); those are found relative to the program
// folder, so an installation can be moved to another prefix as a whole.
class InstallLayout
{
public:
    explicit InstallLayout(QString programFolder);
    // The layout around the running program (QCoreApplication must exist).
    static InstallLayout ofRunningProgram();

    QString programFolder() const { return m_programFolder; }
    // True when the program runs from an installation spread over the install
    // folders, recognised by the private library folder beside its bin folder.
    bool isInstalled() const { return m_installed; }

    QString libraryFolder() const; // libApp and the web-view plug-in
    QString helperFolder() const; // orvy-model-host
    QString dataFolder() const; // the sample source, about-credits.json

private:
    QString installedFolder(const char *relativeToPrograms) const;

    QString m_programFolder;
    bool m_installed = false;
};

} // namespace orvy
