#pragma once

#include <QHash>
#include <QJsonValue>
#include <QString>

namespace orvy {

// One configured text: the same for every language, or one per language code
// ("zh-CN", "en"), so that a school can write a person's name once and a
// placeholder role in both languages.
class ConfiguredText
{
public:
    ConfiguredText() = default;
    explicit ConfiguredText(QString plain);
    ConfiguredText(QHash<QString, QString> byLanguage);

    // The text for `language`; else the Chinese one; else the English one;
    // else empty.
    QString in(const QString &language) const;
    bool isEmpty() const { return m_plain.isEmpty() && m_byLanguage.isEmpty(); }

    // A JSON string, or an object of language code to string; anything else
    // gives the empty text.
    static ConfiguredText fromJson(const QJsonValue &value);

private:
    QString m_plain;
    QHash<QString, QString> m_byLanguage;
};

} // namespace orvy
