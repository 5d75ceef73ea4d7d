/*
 * Converts the published index between its struct and its JSON text. parse() stops at the first
 * bad entry, so an index it returns holds distinct valid ids, each with a well-formed sha256.
 * toJson() makes no such checks and writes what the struct holds.
 */
#include "publishing/published_index.h"

#include "models/manifest.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>

namespace orvy::backend {

namespace {

// The pattern is anchored, so the whole text must be 64 digits; uppercase ones are refused.
bool isSha256Hex(const QString &text)
{
    static const QRegularExpression pattern(
        QRegularExpression::anchoredPattern(QStringLiteral("[0-9a-f]{64}")));
    return pattern.match(text).hasMatch();
}

} // namespace

QByteArray PublishedIndex::toJson() const
{
    QJsonObject manifests;
    for (auto it = manifestSha256.cbegin(); it != manifestSha256.cend(); ++it)
        manifests.insert(it.key(), it.value());
    const QJsonObject index { { QStringLiteral("models"), QJsonArray::fromStringList(models) },
                              { QStringLiteral("manifests"), manifests } };
    return QJsonDocument(index).toJson(QJsonDocument::Indented);
}

std::optional<PublishedIndex> PublishedIndex::parse(const QByteArray &json, QString *error)
{
    auto fail = [error](const QString &why) -> std::optional<PublishedIndex> {
        if (error)
            *error = why;
        return std::nullopt;
    };
    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(json, &parseError);
    if (parseError.error != QJsonParseError::NoError || !document.isObject())
        return fail(QStringLiteral("not a JSON object"));
    const QJsonObject o = document.object();
    const QJsonValue models = o.value(QStringLiteral("models"));
    if (!models.isArray())
        return fail(QStringLiteral("no \"models\" list"));
    // A missing "manifests" gives an empty object here, so the first listed model fails its sha256
    // check below; an empty "models" list still parses.
    const QJsonObject manifests = o.value(QStringLiteral("manifests")).toObject();

    PublishedIndex index;
    for (const QJsonValue &value : models.toArray()) {
        // A value that is not a string becomes an empty id, which isValidModelId() refuses, so one
        // check covers both cases and only the message differs.
        const QString id = value.toString();
        if (!isValidModelId(id))
            return fail(QStringLiteral("\"%1\" in \"models\" is not a valid model id")
                            .arg(value.isString() ? id : QStringLiteral("(not a string)")));
        if (index.models.contains(id))
            return fail(QStringLiteral("model \"%1\" is listed twice").arg(id));
        // Looked up from the list's side: a hash for an id that "models" does not name is dropped
        // without an error.
        const QString sha256 = manifests.value(id).toString();
        if (!isSha256Hex(sha256))
            return fail(
                QStringLiteral("no valid sha256 for the manifest of \"%1\" in \"manifests\"")
                    .arg(id));
        index.models.append(id);
        index.manifestSha256.insert(id, sha256);
    }
    return index;
}

} // namespace orvy::backend
