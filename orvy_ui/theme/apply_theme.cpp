#include "theme/apply_theme.h"

#include "core/palette.h"
#include "theme/icons/orvy_icon.h"
#include "theme/orvy_style.h"

#include <QApplication>
#include <QPointer>
#include <QWidget>

namespace orvy {

OrvyTheme applyOrvyTheme(QApplication &app, OrvyBrightness brightness)
{
    // Painted controls read the tokens directly, so they follow the same
    // brightness as the palette and the sheet.
    OrvyColors::setDark(brightness == OrvyBrightness::Dark);
    OrvyIcon::ensureFontLoaded();
    // Once a style sheet is set, app.style() answers with the sheet's wrapper,
    // so the installed style is remembered here rather than looked up.
    static QPointer<OrvyStyle> installed;
    if (!installed) {
        installed = new OrvyStyle;
        app.setStyle(installed);
    }
    OrvyTheme theme = buildOrvyTheme(brightness);
    app.setPalette(theme.palette);
    app.setFont(orvyTextStyle(theme.text, OrvyTextRole::BodyMedium).font);
    // Setting the sheet re-polishes every widget; the extra update reaches the
    // painted controls whose look the sheet does not describe.
    app.setStyleSheet(theme.styleSheet);
    for (QWidget *widget : QApplication::allWidgets())
        widget->update();
    return theme;
}

} // namespace orvy
