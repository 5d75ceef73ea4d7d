/*
 * Stores object members as a list of pairs and writes them out by hand, leaving the encoding of
 * names and values to Qt. Uniqueness of names rests on insert, the one place that appends, and the
 * lookups scan the list from the front. JsonBody turns any of the three accepted shapes into bytes
 * at construction, so later changes to the source object do not reach it.
 */
#include "core/api/ordered_json.h"

#include <QJsonDocument>

namespace orvy {

namespace OrvyJson {

QByteArray encodeValue(const QJsonValue &value)
{
    // QJsonDocument writes only objects and arrays; a one-element array gives
    // Qt's own formatting of any value, which we then unwrap.
    const QByteArray wrapped = QJsonDocument(QJsonArray { value }).toJson(QJsonDocument::Compact);
    // Compact output adds no spaces, so only the two brackets need cutting: ["a"] is 5 bytes, and
    // mid(1, 3) leaves "a" with its quotes.
    return wrapped.mid(1, wrapped.size() - 2);
}

} // namespace OrvyJson

OrderedJsonObject::OrderedJsonObject(std::initializer_list<QPair<QString, QJsonValue>> members)
{
    // Going through insert settles repeated names: a=1, b=2, a=3 becomes a=3, b=2.
    for (const auto &member : members)
        insert(member.first, member.second);
}

void OrderedJsonObject::insert(const QString &key, const QJsonValue &value)
{
    for (auto &member : m_members) {
        if (member.first == key) {
            member.second = value;
            return;
        }
    }
    m_members.append({ key, value });
}

bool OrderedJsonObject::contains(const QString &key) const
{
    for (const auto &member : m_members)
        if (member.first == key)
            return true;
    return false;
}

QJsonValue OrderedJsonObject::value(const QString &key) const
{
    for (const auto &member : m_members)
        if (member.first == key)
            return member.second;
    // Undefined lets the caller tell a missing member from one stored as null.
    return QJsonValue(QJsonValue::Undefined);
}

QStringList OrderedJsonObject::keys() const
{
    QStringList keys;
    for (const auto &member : m_members)
        keys.append(member.first);
    return keys;
}

QByteArray OrderedJsonObject::toJson() const
{
    QByteArray text = "{";
    bool first = true;
    for (const auto &member : m_members) {
        if (!first)
            text += ',';
        first = false;
        // The name is encoded like a value, which supplies its quotes and escapes.
        text += OrvyJson::encodeValue(member.first);
        text += ':';
        text += OrvyJson::encodeValue(member.second);
    }
    text += '}';
    return text;
}

QJsonObject OrderedJsonObject::toObject() const
{
    QJsonObject object;
    for (const auto &member : m_members)
        object.insert(member.first, member.second);
    return object;
}

JsonBody::JsonBody(const OrderedJsonObject &object)
    : m_bytes(object.toJson())
{
}

JsonBody::JsonBody(const QJsonObject &object)
    : m_bytes(QJsonDocument(object).toJson(QJsonDocument::Compact))
{
}

JsonBody::JsonBody(const QJsonArray &array)
    : m_bytes(QJsonDocument(array).toJson(QJsonDocument::Compact))
{
}

} // namespace orvy
