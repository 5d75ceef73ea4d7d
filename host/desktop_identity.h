#pragma once

#include <QIcon>
#include <QString>

namespace orvy {

// How the desktop knows the launcher. One application id names the menu entry
// (<id>.desktop), the icon in the icon theme and the software-centre entry;
// the running program announces the same id, so the desktop matches its window
// to the menu entry (Wayland's app id) and shows the same icon on it.
class DesktopIdentity
{
public:
    static QString applicationId();

    // The icon built into the program, so the window has it even when the
    // program runs from the build tree with nothing installed.
    static QString embeddedIconPath();

    // The icon theme's copy when there is one (an installed package puts it in
    // hicolor, and a theme may restyle it), otherwise the built-in one.
    static QIcon icon();

    // Tells the running application its id and window icon. Needs the
    // QGuiApplication to exist.
    static void apply();
};

} // namespace orvy
