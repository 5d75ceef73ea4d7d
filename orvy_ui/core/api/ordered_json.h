#pragma once

#include <QByteArray>
#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QPair>
#include <QString>

namespace orvy {

// A JSON object that keeps its members in the order they were added.
// QJsonObject sorts its keys, but the backend's request bodies are documented
// with a fixed member order (a registration sends "username", "password",
// "captchaId", "captcha"), and we send them exactly so.
class OrderedJsonObject
{
public:
    OrderedJsonObject() = default;
    OrderedJsonObject(std::initializer_list<QPair<QString, QJsonValue>> members);

    // Adds the member at the end, or replaces the value of an existing one in place.
    void insert(const QString &key, const QJsonValue &value);
    bool contains(const QString &key) const;
    QJsonValue value(const QString &key) const;
    QStringList keys() const;
    bool isEmpty() const { return m_members.isEmpty(); }

    // Compact JSON text, members in insertion order.
    QByteArray toJson() const;
    // The same members as a QJsonObject (whose own key order is alphabetical).
    QJsonObject toObject() const;

private:
    QList<QPair<QString, QJsonValue>> m_members;
};

// The encoded body of a POST: an ordered object, a plain object or a list.
class JsonBody
{
public:
    JsonBody(const OrderedJsonObject &object);
    JsonBody(const QJsonObject &object);
    JsonBody(const QJsonArray &array);

    const QByteArray &bytes() const { return m_bytes; }

private:
    QByteArray m_bytes;
};

namespace OrvyJson {
// The compact JSON text of any single value, strings and numbers included.
QByteArray encodeValue(const QJsonValue &value);
} // namespace OrvyJson

} // namespace orvy
