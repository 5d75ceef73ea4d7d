/*
 * Goes by the effective user id, and leaves a variable that is present, even empty, alone.
 */
#include "common/webengine_sandbox.h"

#include <QByteArray>
#include <QtGlobal>

#include <unistd.h>

namespace orvy {

void relaxWebEngineSandboxForRoot()
{
    if (::geteuid() == 0 && !qEnvironmentVariableIsSet("QTWEBENGINE_DISABLE_SANDBOX"))
        qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
}

} // namespace orvy
