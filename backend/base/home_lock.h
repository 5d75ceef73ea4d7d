#pragma once

#include "base/backend_home.h"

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

    enum class Outcome {
        Acquired,
        HeldByAnother, // a live backend keeps this home
        Failed, // the folder or the lock file cannot be made
    };
    // With the reason in `why` unless the lock is ours. Only HeldByAnother
    // passes with time; a launcher may wait for that one.
    Outcome acquire(QString *why);

private:
    QString m_dataRoot;
    QString m_path;
    QLockFile m_lock;
};

} // namespace orvy::backend
