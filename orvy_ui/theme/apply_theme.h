#pragma once

#include "theme/theme_builder.h"

class QApplication;

namespace orvy {

// Makes `brightness` the look of the whole application: installs OrvyStyle
// (once), the palette, the base font with its Chinese fallbacks, the icon font
// and the generated style sheet, then repaints every widget so painted
// controls read the tokens again. The caller sets OrvyColors::setDark() to the
// same brightness first, because painted controls read the tokens directly.
OrvyTheme applyOrvyTheme(QApplication &app, OrvyBrightness brightness);

} // namespace orvy
