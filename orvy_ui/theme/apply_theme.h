#pragma once

#include "theme/theme_builder.h"

class QApplication;

namespace orvy {

// Makes `brightness` the look of the whole application: sets the brightness
// of the tokens in force (OrvyColors), installs OrvyStyle (once), the palette,
// the base font with its Chinese fallbacks, the icon font and the generated
// style sheet, then repaints every widget so painted controls read the tokens
// again.
OrvyTheme applyOrvyTheme(QApplication &app, OrvyBrightness brightness);

} // namespace orvy
