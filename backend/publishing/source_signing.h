#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

namespace orvy::backend {

// Ed25519 signatures over a source's index.json (libsodium's crypto_sign). Keys
// and signatures travel as base64 text, so a public key can be pasted wherever
// a source is added.
namespace SourceSigning {

struct KeyPair
{
    QByteArray publicKey; // 32 bytes
    QByteArray secretKey; // 64 bytes
};

KeyPair generateKeyPair();
// A detached signature (64 bytes) over exactly these bytes.
QByteArray sign(const QByteArray &message, const QByteArray &secretKey);
bool verify(const QByteArray &message, const QByteArray &signature, const QByteArray &publicKey);

// What a person compares to tell one key from another: the first 16 hex digits
// of the key's sha256, in groups of four ("3f9a 07c2 b115 e8d4").
QString fingerprint(const QByteArray &publicKey);

// Base64 text with a final newline, as the key and signature files hold it.
QByteArray encode(const QByteArray &raw);
// The raw bytes of base64 text (surrounding white space ignored), if they are
// exactly `expectedBytes` long; otherwise error says what is wrong with them.
std::optional<QByteArray> decode(const QByteArray &text, qsizetype expectedBytes,
                                 const QString &what, QString *error);

std::optional<QByteArray> readPublicKey(const QString &path, QString *error);
std::optional<QByteArray> readSecretKey(const QString &path, QString *error);
// A public key given as a file or as its base64 text itself.
std::optional<QByteArray> publicKeyFrom(const QString &fileOrBase64, QString *error);

// Writes <name>.pub and <name>.key. The secret key's file is created with mode
// 0600, so it is never readable by others, not even for a moment; neither file
// may exist already, so no key is ever overwritten.
bool writeKeyPair(const QString &name, const KeyPair &keys, QString *error);

} // namespace SourceSigning

} // namespace orvy::backend
