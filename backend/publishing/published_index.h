#pragma once

#include <QByteArray>
#include <QMap>
#include <QString>
#include <QStringList>

#include <optional>

namespace orvy::backend {

// The index.json of a published source tree: the ids of its models in the order
// they are offered, and the sha256 of each model's manifest. Signing this one
// document covers the whole tree, since each manifest in turn holds the sha256
// of each of its files.
struct PublishedIndex
{
    QStringList models;
    QMap<QString, QString> manifestSha256; // model id -> 64 lowercase hex digits

    // {"models": [...], "manifests": {"<id>": "<sha256>"}}, indented, with a
    // final newline. "models" is kept as readers of unsigned sources know it.
    QByteArray toJson() const;
    // Refuses a document without a "models" list or without a valid sha256
    // for each listed model; error says what is wrong.
    static std::optional<PublishedIndex> parse(const QByteArray &json, QString *error);
};

} // namespace orvy::backend
