#pragma once

#include <QString>

// The version of this build of the interface.
inline QString orvyVersion()
{
    return QStringLiteral(ORVY_VERSION);
}
