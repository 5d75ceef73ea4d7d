#pragma once

#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace orvy {

// Readers for the members of the backend's replies. They all follow the same
// rules: a member that is absent or JSON null takes the default; a member of
// another type than the one we read throws OrvyFormatError, because guessing
// at a value the backend did not mean would show the user something wrong.
namespace OrvyJson {

// A member name written as a plain literal in the record readers.
inline QString key(const char *name)
{
    return QString::fromLatin1(name);
}

// The reply value of one request: empty when the body was empty, not JSON, or null.
using Reply = std::optional<QJsonValue>;

std::optional<QString> optionalText(const QJsonObject &object, const QString &key);
QString text(const QJsonObject &object, const QString &key, const QString &fallback = {});
// A number truncated toward zero (59.9 gives 59), saturated to the range of int.
int integer(const QJsonObject &object, const QString &key, int fallback = 0);
double real(const QJsonObject &object, const QString &key, double fallback = 0.0);
bool flag(const QJsonObject &object, const QString &key, bool fallback = false);
std::optional<QJsonArray> array(const QJsonObject &object, const QString &key);
std::optional<QJsonObject> object(const QJsonObject &object, const QString &key);

// Members we do not keep but still check, so a backend that sends them in
// another type is noticed rather than silently accepted.
void expectText(const QJsonObject &object, const QString &key);
void expectNumber(const QJsonObject &object, const QString &key);
void expectFlag(const QJsonObject &object, const QString &key);
void expectStringList(const QJsonObject &object, const QString &key);

int truncateToInt(double number);

// A JSON array, or null/absent for the empty list, with every element in its
// text form: strings unchanged, numbers in decimal, true and false as words
// (and null, objects or arrays as their compact JSON).
QStringList stringListValue(const QJsonValue &value);
// The same for a member, named in the failure when it is not a list.
QStringList stringList(const QJsonObject &object, const QString &key);

// A top-level reply read as a list of objects: none gives the empty list, an
// array of objects gives them in order, anything else is a format failure.
QList<QJsonObject> asList(const Reply &reply);

// A top-level reply that must be an object.
QJsonObject requireObject(const Reply &reply);

// The records of an array member (absent or null: empty), each element an object.
template<typename Record> QList<Record> records(const QJsonObject &source, const QString &key)
{
    QList<Record> result;
    const auto elements = array(source, key);
    if (!elements)
        return result;
    for (const QJsonObject &element : asList(QJsonValue(*elements)))
        result.append(Record::fromJson(element));
    return result;
}

} // namespace OrvyJson

} // namespace orvy
