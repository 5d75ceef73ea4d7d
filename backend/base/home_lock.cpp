#include "base/home_lock.h"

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

HomeLock::Outcome HomeLock::acquire(QString *why)
{
    if (!QDir().mkpath(m_dataRoot)) {
        *why = QStringLiteral("cannot create %1").arg(m_dataRoot);
        return Outcome::Failed;
    }
    if (m_lock.tryLock())
        return Outcome::Acquired;
    if (m_lock.error() != QLockFile::LockFailedError) {
        *why = QStringLiteral("cannot write the lock file %1").arg(m_path);
        return Outcome::Failed;
    }
    // The holder may still be writing its details; the home is kept all the same.
    qint64 pid = 0;
    QString host;
    QString program;
    *why = m_lock.getLockInfo(&pid, &host, &program)
        ? QStringLiteral("another backend (pid %1) already keeps its data in %2")
              .arg(pid)
              .arg(m_dataRoot)
        : QStringLiteral("another backend already keeps its data in %1").arg(m_dataRoot);
    return Outcome::HeldByAnother;
}

} // namespace orvy::backend
