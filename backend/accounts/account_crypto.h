#pragma once

#include <QByteArray>
#include <QString>

#include <cstddef>
#include <cstdint>

namespace orvy::backend {

// Password hashing, session tokens and random numbers for the accounts, all
// from libsodium. Passwords are kept only as argon2id strings; session tokens
// only as their BLAKE2b digest, so a copied database opens no account.
namespace AccountCrypto {

// argon2id cost. The interactive level is what accounts use; the minimum
// exists so unit tests that register many users stay quick.
struct HashCost
{
    unsigned long long opsLimit;
    std::size_t memLimit;

    static HashCost interactive();
    static HashCost minimum();
};

// Must be called once before anything else here; false when libsodium
// cannot start (then nothing here is safe to use).
bool initialise();

// An argon2id string ("$argon2id$..."), or empty when hashing failed
// (out of memory).
QByteArray hashPassword(const QByteArray &password, HashCost cost);
bool verifyPassword(const QByteArray &storedHash, const QByteArray &password);
// Both are deliberately slow and memory-hungry: the server runs them through
// a PasswordHasher, never on its own thread.

// 256 random bits, URL-safe base64 without padding: the token handed to the client.
QByteArray newSessionToken();
// Hex BLAKE2b-256 of a token: what the database keeps.
QByteArray tokenDigest(const QByteArray &token);
// 128 random bits as hex, for captcha ids.
QString newOpaqueId();
// Uniform in [0, upperBound).
std::uint32_t uniformBelow(std::uint32_t upperBound);

} // namespace AccountCrypto

} // namespace orvy::backend
