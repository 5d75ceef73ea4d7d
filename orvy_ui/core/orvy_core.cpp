/*
 * Turns the ORVY_VERSION macro, which must be a string literal, into a QString.
 */
#include "orvy_core.h"

QString orvyVersion()
{
    return QStringLiteral(ORVY_VERSION);
}
