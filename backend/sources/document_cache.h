#pragma once

#include "sources/source_reader.h"

#include <QByteArray>
#include <QJsonObject>
#include <QMap>
#include <QString>

#include <qcoro/qcorotask.h>

namespace orvy::backend {

// The documents of one source as last read (index.json, its signature, the
// manifests) with the validators their server sent, so that the next read
// asks the server only whether each one changed, and takes the copy kept here
// when it answers 304 Not Modified. Proxies and caches in between answer such
// a question without bothering the server behind them.
class DocumentCache
{
public:
    struct Entry
    {
        QByteArray body;
        Validators validators;
    };
    using Entries = QMap<QString, Entry>; // path in the tree -> its copy

    DocumentCache() = default;
    // `kept`: the copies an earlier read left (see toJson).
    explicit DocumentCache(Entries kept)
        : m_kept(std::move(kept))
    {
    }

    // The document at `path` under `root`: what the server sends, or the copy
    // kept when it answers that nothing changed. Throws SourceError.
    QCoro::Task<QByteArray> read(SourceReader &reader, QString root, QString path,
                                 qint64 maxBytes = 4 * 1024 * 1024);
    // Every document this cache read, as it read it: what to keep for next time.
    const Entries &used() const { return m_used; }

    // {"<path>": {"body": <base64>, "etag"?, "lastModified"?}} of used(); bodies
    // go as base64 since a signature is checked against their exact bytes.
    QJsonObject toJson() const;
    static Entries fromJson(const QJsonObject &json);

private:
    Entries m_kept;
    Entries m_used;
};

} // namespace orvy::backend
