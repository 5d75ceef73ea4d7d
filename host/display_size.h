#pragma once

#include <QString>

namespace orvy {

// The display size the user chose (the uiScale setting), applied through Qt's
// own high-DPI scaling. Qt reads its scale factor once, when the application
// object is made, so this runs before that, from what the launcher remembers
// (common/launcher_look.h): the backend cannot be asked yet. A scale factor
// already in the environment was set on purpose and is left alone. A size
// picked while the program runs goes through LiveDisplaySize.
class DisplaySize
{
public:
    // Sets QT_SCALE_FACTOR from the launcher's remembered look; returns the
    // display size in force afterwards, in percent. `argv0` is the program's
    // argv[0]: no application object exists yet to say where the program lies.
    static int applyRemembered(const char *argv0);
    // The program's folder before QCoreApplication exists.
    static QString programFolder(const char *argv0);
};

} // namespace orvy
