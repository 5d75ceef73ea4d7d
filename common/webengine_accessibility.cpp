/*
 * Sets the variable only when it is absent; an empty value counts as present.
 */
#include "common/webengine_accessibility.h"

#include <QByteArray>
#include <QtGlobal>

namespace orvy {

void exposeWebPagesToScreenReaders()
{
    if (!qEnvironmentVariableIsSet("QTWEBENGINE_ENABLE_LINUX_ACCESSIBILITY"))
        qputenv("QTWEBENGINE_ENABLE_LINUX_ACCESSIBILITY", "1");
}

} // namespace orvy
