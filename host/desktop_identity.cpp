#include "desktop_identity.h"

#include <QGuiApplication>

namespace orvy {

QString DesktopIdentity::applicationId()
{
    return QStringLiteral("io.github.brisvel.orvy");
}

QString DesktopIdentity::embeddedIconPath()
{
    return QStringLiteral(":/orvy_desktop/io.github.brisvel.orvy.svg");
}

QIcon DesktopIdentity::icon()
{
    return QIcon::fromTheme(applicationId(), QIcon(embeddedIconPath()));
}

void DesktopIdentity::apply()
{
    // Without it the Wayland app id would be the program's file name, which
    // names no menu entry, and the desktop would show a generic icon.
    QGuiApplication::setDesktopFileName(applicationId());
    QGuiApplication::setWindowIcon(icon());
}

} // namespace orvy
