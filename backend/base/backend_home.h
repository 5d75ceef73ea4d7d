#pragma once

#include <QString>

namespace orvy::backend {

// Where the backend keeps everything: <root>/.ORVY, with <root> taken from
// ORVY_UI_HOME or, for a portable install, the folder that holds the programs.
class BackendHome
{
public:
    explicit BackendHome(QString root);
    static BackendHome fromEnvironment();

    QString root() const { return m_root; }
    QString dataRoot() const; // <root>/.ORVY
    QString modelRoot() const; // .ORVY/model
    QString modelDataRoot() const; // .ORVY/data: what models keep for themselves
    QString stagingRoot() const; // .ORVY/staging: downloads in progress
    QString cacheRoot() const; // .ORVY/cache
    QString launcherRoot() const; // .ORVY/launcher
    QString settingsFile() const;
    QString endpointFile() const;
    QString lessonsFile() const; // .ORVY/lessons.json
    QString teacherPinFile() const; // .ORVY/teacher.json: the PIN's hash, 0600

    // Makes the folders above; false when the home cannot be written.
    bool ensure() const;

private:
    QString m_root;
};

} // namespace orvy::backend
