#include "apply_theme.h"

#include "theme/icons/orvy_icon.h"
#include "orvy_style.h"

#include <QApplication>
#include <QWidget>

OrvyTheme applyOrvyTheme(QApplication &app, OrvyBrightness brightness)
{
    OrvyIcon::ensureFontLoaded();
    if (!qobject_cast<OrvyStyle *>(app.style()))
        app.setStyle(new OrvyStyle);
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
