#pragma once

#include <QString>
#include <QtGlobal>

namespace orvy::bench {

// The configuration of an nginx that serves `root` as plain files on
// 127.0.0.1:`port`, tuned as a fair reference (sendfile, long keep-alive, no
// access log), with its pid, log and temporary folders in `work`. With more
// than one worker a master process runs them; as root, the workers stay root
// so they can read a private temporary folder. `types` is the body of its
// MIME types block, such as "text/html html;".
QString staticNginxConfig(const QString &work, quint16 port, const QString &root, int workers,
                          const QString &types);

} // namespace orvy::bench
