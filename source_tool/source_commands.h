#pragma once

#include <QStringList>

namespace orvy::source_tool {

// How orvy-source ends: 0 done (for verify: everything matches), 1 the work
// failed (for verify: something does not match), 2 the command line is wrong.
enum ExitCode { Done = 0, Failed = 1, Usage = 2 };

// Each command gets the arguments after its name.
int build(const QStringList &arguments);
int keygen(const QStringList &arguments);
int sign(const QStringList &arguments);
int verify(const QStringList &arguments);

} // namespace orvy::source_tool
