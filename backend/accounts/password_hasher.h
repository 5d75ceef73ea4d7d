#pragma once

#include "accounts/account_crypto.h"

#include <QByteArray>
#include <QThreadPool>

#include <atomic>

#include <qcoro/qcorotask.h>

namespace orvy::backend {

// Runs argon2id off the server's thread, a bounded number at a time.
//
// Each hash takes the memory its cost names (64 MiB at the interactive
// level) for as long as it runs, so a burst of logins must not start them all
// at once: the rest wait in a queue, holding nothing but their password, and
// each is answered in turn.
class PasswordHasher
{
public:
    // At most `hashesAtOnce` run together; 0 picks automaticLimit().
    PasswordHasher(int hashesAtOnce, AccountCrypto::HashCost cost);
    // Drops the hashes still waiting and waits for the ones running.
    ~PasswordHasher();
    PasswordHasher(const PasswordHasher &) = delete;
    PasswordHasher &operator=(const PasswordHasher &) = delete;

    // An argon2id string at this hasher's cost, or empty when hashing failed.
    QCoro::Task<QByteArray> hash(QByteArray password);
    QCoro::Task<bool> verify(QByteArray storedHash, QByteArray password);

    int limit() const { return m_pool.maxThreadCount(); }
    // The most hashes that were ever running at the same moment.
    int mostAtOnce() const { return m_mostAtOnce.load(); }

    // As many as fit in the memory set aside for hashing, at least one and
    // no more than the machine has cores.
    static int automaticLimit(std::size_t memoryPerHash);

private:
    class Running;

    QByteArray hashNow(const QByteArray &password);
    bool verifyNow(const QByteArray &storedHash, const QByteArray &password);

    AccountCrypto::HashCost m_cost;
    QThreadPool m_pool;
    std::atomic<int> m_running { 0 };
    std::atomic<int> m_mostAtOnce { 0 };
};

} // namespace orvy::backend
