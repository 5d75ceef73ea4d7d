#include "core/api/json_fields.h"

#include "core/api/api_exception.h"
#include "core/api/ordered_json.h"

#include <cmath>
#include <limits>

namespace orvy {

namespace OrvyJson {
namespace {

QString typeName(const QJsonValue &value)
{
    switch (value.type()) {
    case QJsonValue::Null:
        return QStringLiteral("null");
    case QJsonValue::Bool:
        return QStringLiteral("boolean");
    case QJsonValue::Double:
        return QStringLiteral("number");
    case QJsonValue::String:
        return QStringLiteral("string");
    case QJsonValue::Array:
        return QStringLiteral("array");
    case QJsonValue::Object:
        return QStringLiteral("object");
    case QJsonValue::Undefined:
        break;
    }
    return QStringLiteral("nothing");
}

[[noreturn]] void wrongType(const QString &key, const QString &expected, const QJsonValue &got)
{
    throw OrvyFormatError(QStringLiteral("后端回复格式错误：成员 \"%1\" 应为 %2，实际为 %3")
                              .arg(key, expected, typeName(got)));
}

// The member, or nothing when it is absent or null.
std::optional<QJsonValue> present(const QJsonObject &object, const QString &key)
{
    const QJsonValue value = object.value(key);
    if (value.isUndefined() || value.isNull())
        return std::nullopt;
    return value;
}

std::optional<QJsonValue> presentOfType(const QJsonObject &object, const QString &key,
                                        QJsonValue::Type type, const char *expected)
{
    const auto value = present(object, key);
    if (value && value->type() != type)
        wrongType(key, QString::fromLatin1(expected), *value);
    return value;
}

} // namespace

std::optional<QString> optionalText(const QJsonObject &object, const QString &key)
{
    const auto value = presentOfType(object, key, QJsonValue::String, "string");
    if (!value)
        return std::nullopt;
    return value->toString();
}

QString text(const QJsonObject &object, const QString &key, const QString &fallback)
{
    return optionalText(object, key).value_or(fallback);
}

int truncateToInt(double number)
{
    const double whole = std::trunc(number);
    if (whole >= double(std::numeric_limits<int>::max()))
        return std::numeric_limits<int>::max();
    if (whole <= double(std::numeric_limits<int>::min()))
        return std::numeric_limits<int>::min();
    return int(whole);
}

int integer(const QJsonObject &object, const QString &key, int fallback)
{
    const auto value = presentOfType(object, key, QJsonValue::Double, "number");
    return value ? truncateToInt(value->toDouble()) : fallback;
}

double real(const QJsonObject &object, const QString &key, double fallback)
{
    const auto value = presentOfType(object, key, QJsonValue::Double, "number");
    return value ? value->toDouble() : fallback;
}

bool flag(const QJsonObject &object, const QString &key, bool fallback)
{
    const auto value = presentOfType(object, key, QJsonValue::Bool, "boolean");
    return value ? value->toBool() : fallback;
}

std::optional<QJsonArray> array(const QJsonObject &object, const QString &key)
{
    const auto value = presentOfType(object, key, QJsonValue::Array, "array");
    if (!value)
        return std::nullopt;
    return value->toArray();
}

std::optional<QJsonObject> object(const QJsonObject &source, const QString &key)
{
    const auto value = presentOfType(source, key, QJsonValue::Object, "object");
    if (!value)
        return std::nullopt;
    return value->toObject();
}

void expectText(const QJsonObject &object, const QString &key)
{
    presentOfType(object, key, QJsonValue::String, "string");
}

void expectNumber(const QJsonObject &object, const QString &key)
{
    presentOfType(object, key, QJsonValue::Double, "number");
}

void expectFlag(const QJsonObject &object, const QString &key)
{
    presentOfType(object, key, QJsonValue::Bool, "boolean");
}

void expectStringList(const QJsonObject &object, const QString &key)
{
    stringList(object, key);
}

QStringList stringList(const QJsonObject &object, const QString &key)
{
    const auto value = present(object, key);
    if (value && !value->isArray())
        wrongType(key, QStringLiteral("array"), *value);
    return value ? stringListValue(*value) : QStringList();
}

QStringList stringListValue(const QJsonValue &value)
{
    if (value.isUndefined() || value.isNull())
        return {};
    if (!value.isArray())
        throw OrvyFormatError(
            QStringLiteral("后端回复格式错误：应为 array，实际为 %1").arg(typeName(value)));
    QStringList texts;
    for (const QJsonValue element : value.toArray()) {
        if (element.isString())
            texts.append(element.toString());
        else
            texts.append(QString::fromUtf8(encodeValue(element)));
    }
    return texts;
}

QList<QJsonObject> asList(const Reply &reply)
{
    QList<QJsonObject> objects;
    if (!reply || reply->isNull() || reply->isUndefined())
        return objects;
    if (!reply->isArray())
        throw OrvyFormatError(
            QStringLiteral("后端回复格式错误：应为列表，实际为 %1").arg(typeName(*reply)));
    for (const QJsonValue element : reply->toArray()) {
        if (!element.isObject())
            throw OrvyFormatError(QStringLiteral("后端回复格式错误：列表元素应为 object，实际为 %1")
                                      .arg(typeName(element)));
        objects.append(element.toObject());
    }
    return objects;
}

QJsonObject requireObject(const Reply &reply)
{
    if (!reply || !reply->isObject())
        throw OrvyFormatError(QStringLiteral("后端回复格式错误：应为 object，实际为 %1")
                                  .arg(reply ? typeName(*reply) : QStringLiteral("nothing")));
    return reply->toObject();
}

} // namespace OrvyJson

} // namespace orvy
