#pragma once

#include "publishing/published_index.h"
#include "sources/document_cache.h"
#include "sources/source_reader.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <qcoro/qcorotask.h>

#include <optional>

namespace orvy::backend {

// Reads what a source offers: the ids of its models and their manifests,
// through a DocumentCache. A source added with a public key is read as its
// publisher signed it: index.json must carry a valid signature by that key
// (index.json.sig), and each manifest must have the sha256 the signed index
// gives for it; otherwise SourceVerificationError says what does not match.
// (Each file's sha256 is the manifest's to give, and checked as it arrives.)
class IndexReader
{
public:
    // publicKey: base64, as the source's entry holds it; empty for an unsigned source.
    IndexReader(SourceReader &reader, DocumentCache &documents, QString root, QString publicKey);

    bool isSigned() const { return !m_publicKey.isEmpty(); }

    // The ids index.json lists; a file:// folder without one, when the source
    // is unsigned, is listed by its model folders. Throws SourceError.
    QCoro::Task<QStringList> modelIds();
    // The bytes of a model's manifest. For a signed source modelIds() must have
    // been read first, and the manifest must be the one the index names.
    // Throws SourceError.
    QCoro::Task<QByteArray> manifest(QString id);

private:
    QCoro::Task<QStringList> signedIds(QByteArray index);

    SourceReader &m_reader;
    DocumentCache &m_documents;
    QString m_root;
    QString m_publicKey;
    std::optional<PublishedIndex> m_signed;
};

} // namespace orvy::backend
