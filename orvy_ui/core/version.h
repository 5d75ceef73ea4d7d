#pragma once

#include <QString>

namespace orvy {

// The version of this build of the interface.
inline QString orvyVersion()
{
    return QStringLiteral(ORVY_VERSION);
}

} // namespace orvy
