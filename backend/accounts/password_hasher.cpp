#include "accounts/password_hasher.h"

#include <QThread>
#include <QtConcurrent/QtConcurrentRun>
#include <qcoro/qcorofuture.h>

#include <algorithm>

namespace orvy::backend {

namespace {

// Memory the backend lets password hashing take at once: two hashes at the
// interactive cost. A login waits a little longer under a storm, but the
// backend stays the size of a small program whatever arrives.
constexpr std::size_t kHashingMemory = std::size_t(128) * 1024 * 1024;

} // namespace

// Counts a hash while it runs, and remembers the most seen together.
class PasswordHasher::Running
{
public:
    explicit Running(PasswordHasher &hasher)
        : m_hasher(hasher)
    {
        const int now = ++m_hasher.m_running;
        int most = m_hasher.m_mostAtOnce.load();
        while (now > most && !m_hasher.m_mostAtOnce.compare_exchange_weak(most, now)) { }
    }
    ~Running() { --m_hasher.m_running; }
    Running(const Running &) = delete;
    Running &operator=(const Running &) = delete;

private:
    PasswordHasher &m_hasher;
};

int PasswordHasher::automaticLimit(std::size_t memoryPerHash)
{
    const std::size_t fitting = kHashingMemory / std::max<std::size_t>(memoryPerHash, 1);
    const int cores = std::max(1, QThread::idealThreadCount());
    return int(std::clamp<std::size_t>(fitting, 1, std::size_t(cores)));
}

PasswordHasher::PasswordHasher(int hashesAtOnce, AccountCrypto::HashCost cost)
    : m_cost(cost)
{
    m_pool.setMaxThreadCount(hashesAtOnce > 0 ? hashesAtOnce : automaticLimit(cost.memLimit));
    // An idle hashing thread ends soon; a login storm is rare.
    m_pool.setExpiryTimeout(5000);
}

PasswordHasher::~PasswordHasher()
{
    m_pool.clear();
    m_pool.waitForDone();
}

QByteArray PasswordHasher::hashNow(const QByteArray &password)
{
    const Running running(*this);
    return AccountCrypto::hashPassword(password, m_cost);
}

bool PasswordHasher::verifyNow(const QByteArray &storedHash, const QByteArray &password)
{
    const Running running(*this);
    return AccountCrypto::verifyPassword(storedHash, password);
}

QCoro::Task<QByteArray> PasswordHasher::hash(QByteArray password)
{
    co_return co_await QtConcurrent::run(&m_pool, &PasswordHasher::hashNow, this, password);
}

QCoro::Task<bool> PasswordHasher::verify(QByteArray storedHash, QByteArray password)
{
    co_return co_await QtConcurrent::run(&m_pool, &PasswordHasher::verifyNow, this, storedHash,
                                         password);
}

} // namespace orvy::backend
