#pragma once

#include "core/backend_home.h"

#include <QLockFile>
#include <QString>

namespace orvy::backend {

// One backend per home. A second one on the same folder would empty the
// staging folder under the first one's downloads and replace its endpoint
// file (and with it the token the first one's launcher holds). The lock is
// <home>/.ORVY/backend.lock; one left by a backend that died is taken over.
class HomeLock
{
public:
    explicit HomeLock(const BackendHome &home);

    // False, with the reason, when another backend holds the home or the
    // lock cannot be made.
    bool acquire(QString *why);

private:
    QString m_dataRoot;
    QString m_path;
    QLockFile m_lock;
};

} // namespace orvy::backend
