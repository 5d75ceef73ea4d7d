/*
 * Wraps libsodium for password hashes, session tokens and random draws. The functions share no
 * state of their own, but initialise() has to succeed before the others run.
 */
#include "accounts/account_crypto.h"

#include <sodium.h>

namespace orvy::backend {

namespace AccountCrypto {

HashCost HashCost::interactive()
{
    return { crypto_pwhash_OPSLIMIT_INTERACTIVE, crypto_pwhash_MEMLIMIT_INTERACTIVE };
}

HashCost HashCost::minimum()
{
    return { crypto_pwhash_OPSLIMIT_MIN, crypto_pwhash_MEMLIMIT_MIN };
}

bool initialise()
{
    // sodium_init() returns 1 when the library is already running, so a second call counts as
    // success too.
    return sodium_init() >= 0;
}

QByteArray hashPassword(const QByteArray &password, HashCost cost)
{
    QByteArray out(crypto_pwhash_STRBYTES, '\0');
    if (crypto_pwhash_str(out.data(), password.constData(),
                          static_cast<unsigned long long>(password.size()), cost.opsLimit,
                          cost.memLimit)
        != 0)
        return {};
    // The buffer is zero-filled behind the text; cutting at the first NUL leaves just the string
    // to store.
    out.truncate(static_cast<qsizetype>(qstrnlen(out.constData(), out.size())));
    return out;
}

bool verifyPassword(const QByteArray &storedHash, const QByteArray &password)
{
    // The longest accepted hash is STRBYTES - 1 bytes, which keeps room for the closing NUL.
    if (storedHash.isEmpty() || storedHash.size() >= crypto_pwhash_STRBYTES)
        return false;
    // crypto_pwhash_str_verify wants a NUL-terminated string of at most STRBYTES.
    QByteArray terminated(crypto_pwhash_STRBYTES, '\0');
    std::copy(storedHash.cbegin(), storedHash.cend(), terminated.begin());
    // Salt and cost are read from the stored string, so hashes made with another HashCost still
    // verify.
    return crypto_pwhash_str_verify(terminated.constData(), password.constData(),
                                    static_cast<unsigned long long>(password.size()))
        == 0;
}

QByteArray newSessionToken()
{
    // 32 bytes become 43 characters of base64 once the padding is dropped.
    QByteArray raw(32, '\0');
    randombytes_buf(raw.data(), static_cast<size_t>(raw.size()));
    return raw.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals);
}

QByteArray tokenDigest(const QByteArray &token)
{
    QByteArray digest(crypto_generichash_BYTES, '\0');
    // No key and no salt: the same token must give the same digest each time, or a session could
    // not be found by it.
    crypto_generichash(reinterpret_cast<unsigned char *>(digest.data()),
                       static_cast<size_t>(digest.size()),
                       reinterpret_cast<const unsigned char *>(token.constData()),
                       static_cast<unsigned long long>(token.size()), nullptr, 0);
    return digest.toHex();
}

QString newOpaqueId()
{
    QByteArray raw(16, '\0');
    randombytes_buf(raw.data(), static_cast<size_t>(raw.size()));
    return QString::fromLatin1(raw.toHex());
}

std::uint32_t uniformBelow(std::uint32_t upperBound)
{
    // Draws again where a plain remainder would favour small numbers; a bound of 0 gives 0.
    return randombytes_uniform(upperBound);
}

} // namespace AccountCrypto

} // namespace orvy::backend
