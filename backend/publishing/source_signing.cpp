/*
 * Makes, stores and reads Ed25519 keys, and signs and verifies messages with detached libsodium
 * signatures. Keys are raw bytes in memory and one line of base64 on disk; encode() and decode()
 * convert between the two, and decode() also checks the length. Trouble with files or key text
 * comes back through the return value and `error`, while a libsodium that will not start or a
 * secret key of the wrong length throws.
 */
#include "publishing/source_signing.h"

#include <QCryptographicHash>
#include <QFile>
#include <QFileInfo>

#include <sodium.h>

#include <stdexcept>

namespace orvy::backend::SourceSigning {

namespace {

// Repeated calls are fine: sodium_init() returns 1 once the library is ready, and only a negative
// result is a failure. The functions here that call libsodium's signing routines run this first.
void initialise()
{
    if (sodium_init() < 0)
        throw std::runtime_error("libsodium cannot be initialised");
}

// `bytes` is the exact decoded length wanted; `what` names the kind of key and is joined to the
// path in decode()'s messages.
std::optional<QByteArray> readKeyFile(const QString &path, qsizetype bytes, const QString &what,
                                      QString *error)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        if (error)
            *error = QStringLiteral("%1: %2").arg(path, file.errorString());
        return std::nullopt;
    }
    // A key file is a line of base64; anything much larger is the wrong file.
    return decode(file.read(4096), bytes, QStringLiteral("%1 (%2)").arg(path, what), error);
}

bool writeNewFile(const QString &path, const QByteArray &bytes,
                  QFileDevice::Permissions permissions, QString *error)
{
    QFile file(path);
    // NewOnly creates the file (O_EXCL) with these permissions from the start.
    if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly, permissions)) {
        if (error)
            *error = QStringLiteral("%1: %2").arg(path, file.errorString());
        return false;
    }
    // write() may only fill QFile's buffer, so the flush makes a full disk show up here instead of
    // at closing, where the result would be lost.
    if (file.write(bytes) != bytes.size() || !file.flush()) {
        if (error)
            *error = QStringLiteral("%1: %2").arg(path, file.errorString());
        // A partial file left behind would make the next NewOnly open of this path fail.
        file.remove();
        return false;
    }
    return true;
}

} // namespace

KeyPair generateKeyPair()
{
    initialise();
    KeyPair keys;
    // libsodium writes through bare pointers, so both buffers need their full size beforehand.
    keys.publicKey.resize(crypto_sign_PUBLICKEYBYTES);
    keys.secretKey.resize(crypto_sign_SECRETKEYBYTES);
    crypto_sign_keypair(reinterpret_cast<unsigned char *>(keys.publicKey.data()),
                        reinterpret_cast<unsigned char *>(keys.secretKey.data()));
    return keys;
}

QByteArray sign(const QByteArray &message, const QByteArray &secretKey)
{
    initialise();
    // The call below gets no key length and reads 64 bytes regardless, so a shorter key would be
    // read past its end.
    if (secretKey.size() != crypto_sign_SECRETKEYBYTES)
        throw std::invalid_argument("an Ed25519 secret key is 64 bytes");
    QByteArray signature(crypto_sign_BYTES, '\0');
    // The null argument is the optional length output, not needed because the buffer already has
    // the fixed signature size.
    crypto_sign_detached(reinterpret_cast<unsigned char *>(signature.data()), nullptr,
                         reinterpret_cast<const unsigned char *>(message.constData()),
                         size_t(message.size()),
                         reinterpret_cast<const unsigned char *>(secretKey.constData()));
    return signature;
}

bool verify(const QByteArray &message, const QByteArray &signature, const QByteArray &publicKey)
{
    initialise();
    // Unlike in sign(), a wrong length is an ordinary negative answer. It must be caught before
    // the call, which receives neither length.
    if (signature.size() != crypto_sign_BYTES || publicKey.size() != crypto_sign_PUBLICKEYBYTES)
        return false;
    return crypto_sign_verify_detached(
               reinterpret_cast<const unsigned char *>(signature.constData()),
               reinterpret_cast<const unsigned char *>(message.constData()), size_t(message.size()),
               reinterpret_cast<const unsigned char *>(publicKey.constData()))
        == 0;
}

// Shortens the key to the first 8 bytes of its SHA-256, shown as four groups of four hex digits:
// 0123456789abcdef would read "0123 4567 89ab cdef".
QString fingerprint(const QByteArray &publicKey)
{
    const QByteArray digest
        = QCryptographicHash::hash(publicKey, QCryptographicHash::Sha256).toHex().left(16);
    QStringList groups;
    for (qsizetype at = 0; at < digest.size(); at += 4)
        groups.append(QString::fromLatin1(digest.mid(at, 4)));
    return groups.join(u' ');
}

QByteArray encode(const QByteArray &raw)
{
    return raw.toBase64() + '\n';
}

std::optional<QByteArray> decode(const QByteArray &text, qsizetype expectedBytes,
                                 const QString &what, QString *error)
{
    // Strict decoding refuses foreign characters that Qt would otherwise skip. The trim has to
    // come first, since encode() ends the text with a newline.
    const auto decoded
        = QByteArray::fromBase64Encoding(text.trimmed(), QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded) {
        if (error)
            *error = QStringLiteral("%1 is not base64 text").arg(what);
        return std::nullopt;
    }
    // Tells the kinds of key apart by length: a 64-byte secret key given where a 32-byte public
    // key is expected is refused here.
    if (decoded.decoded.size() != expectedBytes) {
        if (error)
            *error = QStringLiteral("%1 holds %2 bytes, not %3")
                         .arg(what)
                         .arg(decoded.decoded.size())
                         .arg(expectedBytes);
        return std::nullopt;
    }
    return decoded.decoded;
}

std::optional<QByteArray> readPublicKey(const QString &path, QString *error)
{
    return readKeyFile(path, crypto_sign_PUBLICKEYBYTES, QStringLiteral("an Ed25519 public key"),
                       error);
}

std::optional<QByteArray> readSecretKey(const QString &path, QString *error)
{
    return readKeyFile(path, crypto_sign_SECRETKEYBYTES, QStringLiteral("an Ed25519 secret key"),
                       error);
}

std::optional<QByteArray> publicKeyFrom(const QString &fileOrBase64, QString *error)
{
    // An existing file wins over reading the argument as base64, and if its content is bad the
    // error is about that file, with no second attempt.
    if (QFileInfo::exists(fileOrBase64))
        return readPublicKey(fileOrBase64, error);
    // decode()'s own message is dropped, because the one below also covers a mistyped file name.
    QString ignored;
    if (auto key = decode(fileOrBase64.toLatin1(), crypto_sign_PUBLICKEYBYTES, {}, &ignored))
        return key;
    if (error)
        *error = QStringLiteral("%1: no such file, nor the base64 text of an Ed25519 public key")
                     .arg(fileOrBase64);
    return std::nullopt;
}

bool writeKeyPair(const QString &name, const KeyPair &keys, QString *error)
{
    const QString secretPath = name + QStringLiteral(".key");
    const QString publicPath = name + QStringLiteral(".pub");
    for (const QString &path : { secretPath, publicPath }) {
        // exists() follows links and is false for one whose target is missing, hence the separate
        // link test.
        if (QFileInfo::exists(path) || QFileInfo(path).isSymLink()) {
            if (error)
                *error = QStringLiteral("%1 exists; a key is never overwritten").arg(path);
            return false;
        }
    }
    if (!writeNewFile(secretPath, encode(keys.secretKey),
                      QFileDevice::ReadOwner | QFileDevice::WriteOwner, error))
        return false;
    const auto readable = QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup
        | QFileDevice::ReadOther;
    if (!writeNewFile(publicPath, encode(keys.publicKey), readable, error)) {
        // Half a pair is no use, and keygen must be able to run again.
        QFile::remove(secretPath);
        return false;
    }
    return true;
}

} // namespace orvy::backend::SourceSigning
