/*
 * Turns the root of a source into model ids and then into manifest bytes, reading both through the
 * shared DocumentCache. An unsigned local folder without index.json is listed on a worker thread;
 * in the other cases index.json is read, and for a signed source signedIds() checks it before any
 * id is returned. That check leaves its result in m_signed, which manifest() compares each body
 * with, so for a signed source modelIds() has to succeed before the first manifest() call.
 */
#include "sources/index_reader.h"

#include "downloads/sha256.h"
#include "publishing/source_signing.h"

#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QtConcurrent/QtConcurrentRun>

#include <qcoro/qcorofuture.h>

#include <sodium.h>

namespace orvy::backend {

namespace {

const QString kIndex = QStringLiteral("index.json");
const QString kSignature = QStringLiteral("index.json.sig");
// A signature file holds one line of base64; anything larger is not one.
constexpr qint64 kSignatureMaxBytes = 4096;

// A folder source without an index.json: the folders under model/, or nothing
// when there is an index to read. Runs on a worker, as a stalled mount would
// hold up any call on the folder.
struct FolderListing
{
    bool hasIndex = false;
    bool hasModels = false;
    QStringList ids;
};

FolderListing listFolderSource(const QString &indexPath, const QString &modelsPath)
{
    FolderListing listing;
    listing.hasIndex = QFileInfo::exists(indexPath);
    if (listing.hasIndex)
        return listing;
    const QDir models(modelsPath);
    listing.hasModels = models.exists();
    // Without QDir::Hidden the listing leaves out hidden folders, such as the one an export fills
    // before renaming it into place. QDir::Name keeps the order the same from one read to the
    // next.
    if (listing.hasModels)
        listing.ids = models.entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name);
    return listing;
}

QString manifestPath(const QString &id)
{
    // Both %1 markers take the same id, so "foo" gives model/foo/foo.json.
    return QStringLiteral("model/%1/%1.json").arg(id);
}

} // namespace

IndexReader::IndexReader(SourceReader &reader, DocumentCache &documents, QString root,
                         QString publicKey)
    : m_reader(reader)
    , m_documents(documents)
    , m_root(std::move(root))
    , m_publicKey(std::move(publicKey))
{
}

QCoro::Task<QStringList> IndexReader::modelIds()
{
    const QUrl indexUrl = SourceReader::join(m_root, kIndex);
    // A signed folder skips the listing: its ids may come only from an index whose signature was
    // checked, so a missing index.json has to fail there and not fall back to folder names.
    if (indexUrl.isLocalFile() && !isSigned()) {
        QFuture<FolderListing> listed
            = QtConcurrent::run(listFolderSource, indexUrl.toLocalFile(),
                                SourceReader::join(m_root, QStringLiteral("model")).toLocalFile());
        const FolderListing listing = co_await qCoro(listed).waitForFinished();
        // A folder on disk can be listed, so a hand-made source needs no index.
        if (!listing.hasIndex) {
            if (!listing.hasModels)
                throw SourceError(
                    QStringLiteral("%1: no index.json and no model folder").arg(m_root));
            co_return listing.ids;
        }
    }
    QCoro::Task<QByteArray> reading = m_documents.read(m_reader, m_root, kIndex);
    const QByteArray index = co_await reading;
    if (isSigned()) {
        QCoro::Task<QStringList> checking = signedIds(index);
        co_return co_await checking;
    }
    const QJsonValue list = QJsonDocument::fromJson(index).object().value(QStringLiteral("models"));
    if (!list.isArray())
        throw SourceError(QStringLiteral("%1: index.json has no \"models\" list").arg(m_root));
    QStringList ids;
    // An entry that is not a string becomes an empty id, and no id is checked here;
    // SourceCatalog::readIndex() drops those that are not valid model ids.
    for (const QJsonValue &v : list.toArray())
        ids.append(v.toString());
    co_return ids;
}

// Checks run from the key to the signature to the contents, and each failure throws before
// m_signed is set. The index is taken by value, so the coroutine frame owns the bytes while it
// waits for the signature file.
QCoro::Task<QStringList> IndexReader::signedIds(QByteArray index)
{
    QString problem;
    const auto key = SourceSigning::decode(m_publicKey.toLatin1(), crypto_sign_PUBLICKEYBYTES,
                                           QStringLiteral("the source's public key"), &problem);
    if (!key)
        throw SourceVerificationError(problem);
    QByteArray signatureText;
    // An unreadable signature file is reported as a failed verification, not as an ordinary read
    // error, so a source with a key is never read as if it were unsigned.
    try {
        QCoro::Task<QByteArray> reading
            = m_documents.read(m_reader, m_root, kSignature, kSignatureMaxBytes);
        signatureText = co_await reading;
    } catch (const SourceError &error) {
        throw SourceVerificationError(
            QStringLiteral("signature missing: %1 cannot be read (%2)")
                .arg(SourceReader::join(m_root, kSignature).toString(), error.message()));
    }
    const auto signature = SourceSigning::decode(signatureText, crypto_sign_BYTES,
                                                 QStringLiteral("index.json.sig"), &problem);
    if (!signature)
        throw SourceVerificationError(
            QStringLiteral("signature does not match the key: %1").arg(problem));
    // The signature covers the exact bytes as read, so they are verified before parsing; JSON that
    // was parsed and written again could differ in spacing or key order and no longer match.
    if (!SourceSigning::verify(index, *signature, *key))
        throw SourceVerificationError(
            QStringLiteral("signature does not match the key: index.json of %1 was not "
                           "signed with the key this source was added with")
                .arg(m_root));
    auto published = PublishedIndex::parse(index, &problem);
    if (!published)
        throw SourceVerificationError(
            QStringLiteral("the signed index.json of %1: %2").arg(m_root, problem));
    m_signed = std::move(published);
    co_return m_signed->models;
}

QCoro::Task<QByteArray> IndexReader::manifest(QString id)
{
    // Before modelIds() has succeeded m_signed is empty, so every id is refused here and nothing
    // is fetched. Past this line a signed source is sure to have a value in m_signed, which the
    // hash check below relies on.
    if (isSigned() && !(m_signed && m_signed->manifestSha256.contains(id)))
        throw SourceVerificationError(
            QStringLiteral("%1 is not in the signed index of %2").arg(id, m_root));
    QCoro::Task<QByteArray> reading = m_documents.read(m_reader, m_root, manifestPath(id));
    const QByteArray body = co_await reading;
    if (isSigned()) {
        Sha256 hash;
        // The hash is taken whether the body was just sent or is the kept copy after a 304, since
        // read() does not tell which one it returned.
        hash.add(body);
        if (hash.hexDigest() != m_signed->manifestSha256.value(id))
            throw SourceVerificationError(
                QStringLiteral("manifest of %1 does not match the signed index").arg(id));
    }
    co_return body;
}

} // namespace orvy::backend
