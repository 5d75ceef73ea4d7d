#pragma once

#include <QString>

// The version of this build of the interface.
QString orvyVersion();
