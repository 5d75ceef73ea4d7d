#include "models/manifest.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QRegularExpression>

#include <cmath>
#include <limits>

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
    // parse() refuses a remote list whose sum does not fit; an installed one
    // may still hold such sizes, so the sum stops at the largest rather than
    // wrapping round to a negative size.
    qint64 total = 0;
    for (const ManifestFile &f : files) {
        if (qAddOverflow(total, f.size, &total))
            return std::numeric_limits<qint64>::max();
    }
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

// A JSON number that is a whole count of bytes a qint64 can hold. Anything
// else (a fraction, a negative, 3e22) is refused here rather than converted:
// converting an out-of-range double to an integer is undefined.
std::optional<qint64> byteCount(const QJsonValue &value)
{
    if (!value.isDouble())
        return std::nullopt;
    // The parser keeps an integer that fits exactly; read it as one, since
    // its double (2^63 - 1 rounds up to 2^63) would look out of range.
    const QVariant exact = value.toVariant();
    if (exact.typeId() == QMetaType::LongLong) {
        const qint64 count = exact.toLongLong();
        return count >= 0 ? std::optional<qint64>(count) : std::nullopt;
    }
    const double number = value.toDouble();
    constexpr double limit = 9223372036854775808.0; // 2^63, one past qint64's maximum
    if (!(number >= 0 && number < limit) || number != std::floor(number))
        return std::nullopt;
    return qint64(number);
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
    qint64 total = 0;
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
        const std::optional<qint64> count = byteCount(size);
        if (strictness == Strictness::Remote) {
            if (!count)
                return fail(
                    QStringLiteral("file \"%1\" has no valid size: a whole number of bytes, "
                                   "0 to %2, is needed")
                        .arg(file.path)
                        .arg(std::numeric_limits<qint64>::max()));
            if (!isSha256(file.sha256))
                return fail(QStringLiteral("file \"%1\" has no valid sha256").arg(file.path));
        }
        // A folder dropped in by hand is measured on disk, never by its list,
        // so a size it gets wrong counts as unknown rather than hiding the model.
        file.size = count.value_or(0);
        if (strictness == Strictness::Remote && qAddOverflow(total, file.size, &total))
            return fail(QStringLiteral("the sizes of the files add up to more than %1 bytes")
                            .arg(std::numeric_limits<qint64>::max()));
        m.files.append(file);
    }
    if (strictness == Strictness::Remote && !seen.contains(m.entry))
        return fail(QStringLiteral("\"entry\" is not one of the listed files"));
    return m;
}

} // namespace orvy::backend
