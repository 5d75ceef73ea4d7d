#include "models/manifest.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QRegularExpression>

namespace orvy::backend {

bool isValidModelId(const QString &id)
{
    static const QRegularExpression pattern(
        QRegularExpression::anchoredPattern(QStringLiteral("[a-z0-9][a-z0-9-]{0,63}")));
    return pattern.match(id).hasMatch();
}

bool isSafeRelativePath(const QString &path)
{
    if (path.isEmpty() || path.startsWith(u'/') || path.contains(u'\\') || path.contains(QChar(0)))
        return false;
    if (path.size() > 1 && path.at(1) == u':')
        return false;
    for (const QString &segment : path.split(u'/')) {
        if (segment.isEmpty() || segment == u"." || segment == u"..")
            return false;
    }
    return true;
}

QString Manifest::displayName(const QString &language) const
{
    return language == u"en" && !nameEn.isEmpty() ? nameEn : (name.isEmpty() ? nameEn : name);
}

QString Manifest::displayDescription(const QString &language) const
{
    return language == u"en" && !descriptionEn.isEmpty()
        ? descriptionEn
        : (description.isEmpty() ? descriptionEn : description);
}

QStringList Manifest::displayTags(const QString &language) const
{
    return language == u"en" && !tagsEn.isEmpty() ? tagsEn : (tags.isEmpty() ? tagsEn : tags);
}

qint64 Manifest::totalSize() const
{
    qint64 total = 0;
    for (const ManifestFile &f : files)
        total += f.size;
    return total;
}

namespace {

QStringList stringList(const QJsonValue &value)
{
    QStringList out;
    for (const QJsonValue &v : value.toArray())
        if (v.isString())
            out.append(v.toString());
    return out;
}

bool isSha256(const QString &text)
{
    static const QRegularExpression pattern(
        QRegularExpression::anchoredPattern(QStringLiteral("[0-9a-f]{64}")));
    return pattern.match(text).hasMatch();
}

} // namespace

std::optional<Manifest> Manifest::parse(const QByteArray &json, Strictness strictness,
                                        QString *error)
{
    auto fail = [error](const QString &why) -> std::optional<Manifest> {
        if (error)
            *error = why;
        return std::nullopt;
    };
    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(json, &parseError);
    if (parseError.error != QJsonParseError::NoError || !document.isObject())
        return fail(QStringLiteral("manifest is not a JSON object"));
    const QJsonObject o = document.object();

    Manifest m;
    m.raw = o;
    m.id = o.value(QStringLiteral("id")).toString();
    m.name = o.value(QStringLiteral("name")).toString();
    m.nameEn = o.value(QStringLiteral("nameEn")).toString();
    m.description = o.value(QStringLiteral("description")).toString();
    m.descriptionEn = o.value(QStringLiteral("descriptionEn")).toString();
    m.version = o.value(QStringLiteral("version")).toString();
    m.author = o.value(QStringLiteral("author")).toString();
    m.tags = stringList(o.value(QStringLiteral("tags")));
    m.tagsEn = stringList(o.value(QStringLiteral("tagsEn")));
    m.entry = o.value(QStringLiteral("entry")).toString(QStringLiteral("index.html"));
    m.preview = o.value(QStringLiteral("preview")).toString();

    if (!isValidModelId(m.id))
        return fail(QStringLiteral("manifest has no valid \"id\""));
    if (!isSafeRelativePath(m.entry))
        return fail(QStringLiteral("\"entry\" is not a path inside the model"));
    if (!m.preview.isEmpty() && !isSafeRelativePath(m.preview))
        return fail(QStringLiteral("\"preview\" is not a path inside the model"));

    const QJsonValue files = o.value(QStringLiteral("files"));
    if (!files.isArray() && strictness == Strictness::Remote)
        return fail(QStringLiteral("manifest has no \"files\" list"));
    QStringList seen;
    for (const QJsonValue &entry : files.toArray()) {
        const QJsonObject f = entry.toObject();
        ManifestFile file;
        file.path = f.value(QStringLiteral("path")).toString();
        const QJsonValue size = f.value(QStringLiteral("size"));
        file.sha256 = f.value(QStringLiteral("sha256")).toString();
        if (!isSafeRelativePath(file.path))
            return fail(QStringLiteral("file path \"%1\" is not inside the model").arg(file.path));
        if (file.path == m.id + QStringLiteral(".json"))
            return fail(QStringLiteral("the file list must not hold the manifest itself"));
        if (seen.contains(file.path))
            return fail(QStringLiteral("file \"%1\" is listed twice").arg(file.path));
        seen.append(file.path);
        if (strictness == Strictness::Remote) {
            if (!size.isDouble() || size.toDouble() < 0
                || size.toDouble() != double(qint64(size.toDouble())))
                return fail(QStringLiteral("file \"%1\" has no valid size").arg(file.path));
            if (!isSha256(file.sha256))
                return fail(QStringLiteral("file \"%1\" has no valid sha256").arg(file.path));
        }
        file.size = qint64(size.toDouble());
        m.files.append(file);
    }
    if (strictness == Strictness::Remote && !seen.contains(m.entry))
        return fail(QStringLiteral("\"entry\" is not one of the listed files"));
    return m;
}

} // namespace orvy::backend
