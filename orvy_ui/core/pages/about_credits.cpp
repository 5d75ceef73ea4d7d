#include "core/pages/about_credits.h"

#include "common/install_layout.h"

#include <QFile>
#include <QJsonDocument>

namespace orvy {

namespace {

// The credits file is a few lines; anything far bigger is not one.
constexpr qint64 kMaxFileBytes = 64 * 1024;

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
        if (it.value().isString())
            byLanguage.insert(it.key(), it.value().toString().trimmed());
    }
    return ConfiguredText(std::move(byLanguage));
}

AboutCredits AboutCredits::fromJson(const QJsonObject &json)
{
    AboutCredits credits;
    credits.geographyCredit
        = ConfiguredText::fromJson(json.value(QStringLiteral("geographyCredit")));
    credits.gitCredit = ConfiguredText::fromJson(json.value(QStringLiteral("gitCredit")));
    credits.gitServiceHandle
        = ConfiguredText::fromJson(json.value(QStringLiteral("gitServiceHandle")));
    return credits;
}

AboutCredits AboutCredits::load(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly) || file.size() > kMaxFileBytes)
        return {};
    const QJsonDocument document = QJsonDocument::fromJson(file.readAll());
    return document.isObject() ? fromJson(document.object()) : AboutCredits {};
}

QString AboutCredits::defaultPath()
{
    return InstallLayout::ofRunningProgram().dataFolder() + u'/' + QString::fromLatin1(kFileName);
}

} // namespace orvy
