/*
 * Keeps one running SHA-256 state in an OpenSSL context and feeds it from memory or from ranges of
 * an open file. Construction leaves the context ready for bytes, both ways of adding advance the
 * same state, and the digest is read from a duplicate. OpenSSL failures surface as std::bad_alloc,
 * read failures as returned text.
 */
#include "downloads/sha256.h"

#include <QString>

#include <openssl/evp.h>

#include <cerrno>
#include <new>
#include <unistd.h>

namespace orvy::backend {

namespace {

// Only fails when memory runs out; nothing sensible is left to do then.
void check(int ok)
{
    if (ok != 1)
        throw std::bad_alloc();
}

} // namespace

Sha256::Sha256()
    : m_context(EVP_MD_CTX_new())
{
    if (!m_context)
        throw std::bad_alloc();
    reset();
}

Sha256::~Sha256()
{
    EVP_MD_CTX_free(m_context);
}

void Sha256::reset()
{
    check(EVP_DigestInit_ex(m_context, EVP_sha256(), nullptr));
}

void Sha256::add(QByteArrayView bytes)
{
    if (!bytes.isEmpty())
        check(EVP_DigestUpdate(m_context, bytes.data(), size_t(bytes.size())));
}

// Positioned reads leave the descriptor's own offset alone, so another worker can write through
// the same descriptor meanwhile. Bytes added before a failure stay in the hash.
QString Sha256::addFileRange(int fd, qint64 offset, qint64 length)
{
    if (length <= 0)
        return {};
    constexpr qint64 kBufferBytes = 1024 * 1024;
    QByteArray buffer(qMin(length, kBufferBytes), Qt::Uninitialized);
    while (length > 0) {
        const ssize_t n = ::pread(fd, buffer.data(), size_t(qMin<qint64>(length, buffer.size())),
                                  off_t(offset));
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return qt_error_string(errno);
        // End of file with bytes still owed; without this exit the loop would never finish.
        if (n == 0)
            return QStringLiteral("the file ended early");
        add(QByteArrayView(buffer.constData(), n));
        offset += n;
        length -= n;
    }
    return {};
}

QString Sha256::hexDigest() const
{
    // Finishing consumes a context, so finish a copy and keep this one going.
    EVP_MD_CTX *copy = EVP_MD_CTX_new();
    if (!copy)
        throw std::bad_alloc();
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    const bool ok = EVP_MD_CTX_copy_ex(copy, m_context) == 1
        && EVP_DigestFinal_ex(copy, digest, &length) == 1;
    // Freed before the check, which may throw.
    EVP_MD_CTX_free(copy);
    check(ok ? 1 : 0);
    return QString::fromLatin1(
        QByteArray(reinterpret_cast<const char *>(digest), int(length)).toHex());
}

} // namespace orvy::backend
