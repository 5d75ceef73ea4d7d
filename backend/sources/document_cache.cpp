/*
 * Asks for each document with the validators of its kept copy, and returns the new body or, on a
 * 304, the kept one. Whichever was returned goes into m_used, which toJson() writes out and
 * fromJson() turns back into the entries that a later cache starts from. m_kept stays as it was
 * constructed, so what was known before and what was read now never mix.
 */
#include "sources/document_cache.h"

namespace orvy::backend {

QCoro::Task<QByteArray> DocumentCache::read(SourceReader &reader, QString root, QString path,
                                            qint64 maxBytes)
{
    // The iterator is used again after the co_await; it stays valid because nothing changes m_kept
    // once the cache is constructed.
    const auto kept = m_kept.constFind(path);
    // Validators without the bytes they describe would invite a 304 we cannot use.
    const Validators known = kept != m_kept.cend() ? kept->validators : Validators {};
    QCoro::Task<SourceReader::Document> reading
        = reader.fetchIfChanged(SourceReader::join(root, path), known, maxBytes);
    const SourceReader::Document document = co_await reading;
    Entry entry;
    if (document.notModified) {
        entry = *kept;
        // A 304 may bring newer validators for the same bytes.
        if (!document.validators.isEmpty())
            entry.validators = document.validators;
    } else {
        entry = { document.body, document.validators };
    }
    // Only paths read through this cache land in m_used, so a document the source no longer names
    // drops out once toJson() replaces the earlier copy.
    m_used.insert(path, entry);
    co_return entry.body;
}

QJsonObject DocumentCache::toJson() const
{
    QJsonObject out;
    for (auto it = m_used.cbegin(); it != m_used.cend(); ++it) {
        QJsonObject entry { { QStringLiteral("body"), QString::fromLatin1(it->body.toBase64()) } };
        if (!it->validators.etag.isEmpty())
            entry.insert(QStringLiteral("etag"), QString::fromLatin1(it->validators.etag));
        if (!it->validators.lastModified.isEmpty())
            entry.insert(QStringLiteral("lastModified"),
                         QString::fromLatin1(it->validators.lastModified));
        out.insert(it.key(), entry);
    }
    return out;
}

DocumentCache::Entries DocumentCache::fromJson(const QJsonObject &json)
{
    Entries entries;
    for (auto it = json.begin(); it != json.end(); ++it) {
        const QJsonObject o = it.value().toObject();
        // A stray character fails the whole body instead of being skipped, which would pair
        // altered bytes with the validators of the original.
        const auto body
            = QByteArray::fromBase64Encoding(o.value(QStringLiteral("body")).toString().toLatin1(),
                                             QByteArray::AbortOnBase64DecodingErrors);
        // A copy that cannot be read back is not offered to the server as ours.
        if (!body)
            continue;
        entries.insert(it.key(),
                       { body.decoded,
                         { o.value(QStringLiteral("etag")).toString().toLatin1(),
                           o.value(QStringLiteral("lastModified")).toString().toLatin1() } });
    }
    return entries;
}

} // namespace orvy::backend
