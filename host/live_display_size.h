#pragma once

#include <QtGlobal>

#include <optional>

class QWidget;

namespace orvy {

// A new display size while the program runs. Qt reads its scale factor once,
// at start, and its own setter (QHighDpiScaling::setGlobalFactor) is meant for
// a moment when no window exists, because a window keeps the native size it
// was made with. So every top-level window of the program gives up its native
// window, the factor changes, and the windows that were open are made again:
// the widgets themselves stay, with the page in front, the focus and anything
// typed. The main window is placed anew for the screen's new logical size.
class LiveDisplaySize
{
public:
    // Applies `percent` (one of LauncherLook::kScales) to every window and
    // records it in QT_SCALE_FACTOR, where the settings page and the programs
    // started later read the scale in force. Returns how long the windows were
    // away, in milliseconds; none for a size that is not offered.
    static std::optional<qint64> apply(QWidget &mainWindow, int percent);
};

} // namespace orvy
