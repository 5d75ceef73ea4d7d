#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

// OpenSSL's context type, named here so this header needs none of OpenSSL's.
struct evp_md_ctx_st;

namespace orvy::backend {

// SHA-256 fed piece by piece. OpenSSL's implementation picks the processor's SHA
// instructions where it has them, which makes it several times faster than the
// portable code in libsodium; a download is hashed at the speed it arrives.
class Sha256
{
public:
    Sha256();
    ~Sha256();
    Sha256(const Sha256 &) = delete;
    Sha256 &operator=(const Sha256 &) = delete;

    // Starts over, as if nothing had been added.
    void reset();
    void add(QByteArrayView bytes);
    // Adds `length` bytes of the open file `fd` from `offset`, read in pieces and
    // blocking the calling thread; an error text, empty when all went well.
    QString addFileRange(int fd, qint64 offset, qint64 length);
    // The digest of everything added so far, as 64 lowercase hex digits. Does not
    // end the hash: more bytes may still be added after it.
    QString hexDigest() const;

private:
    evp_md_ctx_st *m_context;
};

} // namespace orvy::backend
