#pragma once

#include "common/install_layout.h"

#include <QString>

namespace orvy {

// The one rule for the folder under which the backend keeps its data (in
// <root>/.ORVY) and writes its endpoint file. The backend follows it, and the
// launcher follows it to find the backend it starts; they must never disagree.
//
// 1. ORVY_UI_HOME, when set.
// 2. The program folder, for a portable copy: when it holds a file named
//    "portable", or when the user can write to it and it is not an installed
//    copy (an installation never writes beside its programs, even as root).
// 3. Otherwise the user's data folder, <data location>/Brisvel/ORVY.
class HomeRule
{
public:
    struct Facts
    {
        QString environmentHome; // ORVY_UI_HOME, empty when unset
        QString programFolder;
        bool hasPortableMarker = false;
        bool programFolderWritable = false;
        bool installed = false;
        QString userDataFolder;
    };

    static QString rootFor(const Facts &facts);
    // The facts read from the environment and the disk around the program.
    static Facts factsFor(const InstallLayout &layout);
    static QString rootFor(const InstallLayout &layout) { return rootFor(factsFor(layout)); }

    // What QStandardPaths::AppLocalDataLocation gives for this product. Built by
    // hand because each of our programs has its own application name.
    static QString userDataFolder();
    static constexpr const char *kPortableMarker = "portable";
    // How a backend ends when another one already keeps the home it would use.
    static constexpr int kHomeInUseExitCode = 3;
};

} // namespace orvy
