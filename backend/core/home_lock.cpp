#include "core/home_lock.h"

#include <QDir>

namespace orvy::backend {

HomeLock::HomeLock(const BackendHome &home)
    : m_dataRoot(home.dataRoot())
    , m_path(home.dataRoot() + QStringLiteral("/backend.lock"))
    , m_lock(m_path)
{
    // Never stale by age: a backend runs for days. One whose process is gone
    // is still recognised as stale by its process id.
    m_lock.setStaleLockTime(0);
}

bool HomeLock::acquire(QString *why)
{
    if (!QDir().mkpath(m_dataRoot)) {
        *why = QStringLiteral("cannot create %1").arg(m_dataRoot);
        return false;
    }
    if (m_lock.tryLock())
        return true;
    qint64 pid = 0;
    QString host;
    QString program;
    if (m_lock.error() == QLockFile::LockFailedError && m_lock.getLockInfo(&pid, &host, &program))
        *why = QStringLiteral("another backend (pid %1) already keeps its data in %2")
                   .arg(pid)
                   .arg(m_dataRoot);
    else
        *why = QStringLiteral("cannot write the lock file %1").arg(m_path);
    return false;
}

} // namespace orvy::backend
