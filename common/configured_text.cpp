/*
 * Turns a JSON value into one plain text or a map by language, and picks the text to show. A
 * non-empty map decides alone; the plain text is used only without one.
 */
#include "common/configured_text.h"

#include <QJsonObject>

namespace orvy {

namespace {

const QString kChinese = QStringLiteral("zh-CN");
const QString kEnglish = QStringLiteral("en");

} // namespace

ConfiguredText::ConfiguredText(QString plain)
    : m_plain(std::move(plain))
{
}

ConfiguredText::ConfiguredText(QHash<QString, QString> byLanguage)
    : m_byLanguage(std::move(byLanguage))
{
}

QString ConfiguredText::in(const QString &language) const
{
    if (m_byLanguage.isEmpty())
        return m_plain;
    // A name given in one language only is still that person's name.
    for (const QString &code : { language, kChinese, kEnglish }) {
        // A map with only "en", asked for "fr", misses "fr" and "zh-CN" and returns the English
        // text.
        if (const auto it = m_byLanguage.constFind(code); it != m_byLanguage.constEnd())
            return *it;
    }
    return {};
}

ConfiguredText ConfiguredText::fromJson(const QJsonValue &value)
{
    if (value.isString())
        return ConfiguredText(value.toString().trimmed());
    if (!value.isObject())
        return {};
    QHash<QString, QString> byLanguage;
    const QJsonObject object = value.toObject();
    for (auto it = object.constBegin(); it != object.constEnd(); ++it) {
        // Entries that are not strings are dropped; if none remain, the result is the empty text.
        if (it.value().isString())
            byLanguage.insert(it.key(), it.value().toString().trimmed());
    }
    return ConfiguredText(std::move(byLanguage));
}

} // namespace orvy
