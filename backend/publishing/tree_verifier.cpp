/*
 * Checks a tree from the top down: the signature vouches for index.json, the index for each
 * manifest, and each manifest for its model's files. verify() reads the index and the signature,
 * then awaits verifyModel() for one model after another, and both add to the same
 * TreeVerification. An unreadable index or a manifest that does not parse ends its branch, as
 * nothing below it can be found; a wrong digest is noted and the walk goes on.
 */
#include "publishing/tree_verifier.h"

#include "models/manifest.h"
#include "publishing/published_index.h"
#include "publishing/source_signing.h"

#include <sodium.h>

namespace orvy::backend {

namespace {

const QString kIndex = QStringLiteral("index.json");
const QString kSignature = QStringLiteral("index.json.sig");

} // namespace

TreeVerifier::TreeVerifier(TreeReader &reader, QByteArray publicKey)
    : m_reader(reader)
    , m_publicKey(std::move(publicKey))
{
}

QCoro::Task<TreeVerification> TreeVerifier::verify(QUrl root)
{
    TreeVerification result;
    QByteArray index;
    try {
        // A failed read throws at the co_await, not where the task is made, so the co_await has to
        // stand inside the try.
        QCoro::Task<TreeReader::Contents> reading
            = m_reader.readDocument(TreeReader::join(root, kIndex));
        index = (co_await reading).bytes;
    } catch (const TreeReadError &error) {
        result.problems.append(
            QStringLiteral("%1: cannot be read (%2)").arg(kIndex, error.message()));
        co_return result;
    }

    // The 64 signature bytes make 88 characters of base64, so 4096 leaves ample room for white
    // space and still refuses a large wrong file.
    try {
        QCoro::Task<TreeReader::Contents> reading
            = m_reader.readDocument(TreeReader::join(root, kSignature), 4096);
        const QByteArray text = (co_await reading).bytes;
        QString problem;
        const auto signature = SourceSigning::decode(text, crypto_sign_BYTES,
                                                     QStringLiteral("the signature"), &problem);
        if (!signature)
            result.problems.append(QStringLiteral("%1: %2").arg(kSignature, problem));
        else if (!SourceSigning::verify(index, *signature, m_publicKey))
            result.problems.append(
                QStringLiteral("%1: does not match index.json under this public key")
                    .arg(kSignature));
        else
            result.signatureValid = true;
    } catch (const TreeReadError &error) {
        result.problems.append(
            QStringLiteral("%1: cannot be read (%2)").arg(kSignature, error.message()));
    }

    // The rest is checked even when the signature failed, so the publisher
    // learns everything that is wrong with the tree in one run.
    QString problem;
    const auto published = PublishedIndex::parse(index, &problem);
    if (!published) {
        result.problems.append(QStringLiteral("%1: %2").arg(kIndex, problem));
        co_return result;
    }
    for (const QString &id : published->models) {
        // Awaited before the next one begins, so the pointer to the local result stays valid and
        // the lines of two models do not mix.
        QCoro::Task<> checking
            = verifyModel(root, id, published->manifestSha256.value(id), &result);
        co_await checking;
    }
    // Counts the models the index lists, including those with problems, whereas files and bytes
    // count only what matched.
    result.models = int(published->models.size());
    co_return result;
}

QCoro::Task<> TreeVerifier::verifyModel(QUrl root, QString id, QString manifestSha256,
                                        TreeVerification *result)
{
    const QString folder = QStringLiteral("model/%1/").arg(id);
    const QString manifestPath = folder + id + QStringLiteral(".json");
    TreeReader::Contents manifestFile;
    try {
        QCoro::Task<TreeReader::Contents> reading
            = m_reader.readDocument(TreeReader::join(root, manifestPath));
        manifestFile = co_await reading;
    } catch (const TreeReadError &error) {
        result->problems.append(
            QStringLiteral("%1: cannot be read (%2)").arg(manifestPath, error.message()));
        co_return;
    }
    // Noted without returning: the manifest is still parsed and its files compared, so a stale
    // index does not hide damaged files.
    if (manifestFile.sha256 != manifestSha256)
        result->problems.append(
            QStringLiteral("%1: sha256 does not match index.json").arg(manifestPath));

    QString problem;
    const auto manifest
        = Manifest::parse(manifestFile.bytes, Manifest::Strictness::Remote, &problem);
    if (!manifest) {
        result->problems.append(QStringLiteral("%1: %2").arg(manifestPath, problem));
        co_return;
    }
    // The files are looked up under the folder of id, so the list of a manifest for another model
    // would be compared with the wrong files.
    if (manifest->id != id) {
        result->problems.append(
            QStringLiteral("%1: names another model (%2)").arg(manifestPath, manifest->id));
        co_return;
    }
    for (const ManifestFile &expected : manifest->files) {
        const QString path = folder + expected.path;
        TreeReader::Contents found;
        try {
            QCoro::Task<TreeReader::Contents> reading
                = m_reader.digest(TreeReader::join(root, path));
            found = co_await reading;
        } catch (const TreeReadError &error) {
            result->problems.append(
                QStringLiteral("%1: cannot be read (%2)").arg(path, error.message()));
            continue;
        }
        // Size comes first, as its numbers tell more than two differing digests would. Each file
        // adds one problem at most.
        if (found.size != expected.size) {
            result->problems.append(QStringLiteral("%1: %2 bytes, its manifest says %3")
                                        .arg(path)
                                        .arg(found.size)
                                        .arg(expected.size));
        } else if (found.sha256 != expected.sha256) {
            result->problems.append(
                QStringLiteral("%1: sha256 does not match its manifest").arg(path));
        } else {
            ++result->files;
            result->bytes += found.size;
        }
    }
}

} // namespace orvy::backend
