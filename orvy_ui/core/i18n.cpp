#include "i18n.h"

#include "string_table.h"

namespace {

const QString kChinese = QStringLiteral("zh-CN");
const QString kEnglish = QStringLiteral("en");

I18n::LocaleProvider &localeProvider()
{
    static I18n::LocaleProvider provider;
    return provider;
}

QLocale systemLocale()
{
    const auto &provider = localeProvider();
    return provider ? provider() : QLocale::system();
}

} // namespace

I18n &I18n::instance()
{
    static I18n i18n;
    return i18n;
}

QString I18n::language()
{
    return instance().m_language;
}

QString I18n::resolve(const QString &code)
{
    if (code.isEmpty() || code == u"auto") {
        // The language subtag alone decides: zh_CN, zh_TW and zh_Hant_HK are
        // all Chinese, and the table has one Chinese.
        const QString subtag = QLocale::languageToCode(systemLocale().language());
        return subtag == u"zh" ? kChinese : kEnglish;
    }
    return code.startsWith(u"en") ? kEnglish : kChinese;
}

void I18n::setLanguage(const QString &code)
{
    const QString resolved = resolve(code);
    auto &self = instance();
    if (self.m_language == resolved)
        return;
    self.m_language = resolved;
    Q_EMIT self.languageChanged(resolved);
}

QString I18n::t(const QString &key, const QVariantList &args)
{
    const auto *chinese = OrvyStringTable::texts(kChinese);
    const auto *table = OrvyStringTable::texts(instance().m_language);
    if (!table)
        table = chinese;

    QString text;
    if (auto it = table->constFind(key); it != table->constEnd())
        text = *it;
    else if (auto zh = chinese->constFind(key); zh != chinese->constEnd())
        text = *zh;
    else
        return fill(key, args);
    return fill(text, args);
}

QString I18n::fill(QString text, const QVariantList &args)
{
    for (qsizetype i = 0; i < args.size(); ++i)
        text.replace(u'{' + QString::number(i) + u'}', args.at(i).toString());
    return text;
}

void I18n::setSystemLocaleProvider(LocaleProvider provider)
{
    localeProvider() = std::move(provider);
}

QString T(const QString &key, const QVariantList &args)
{
    return I18n::t(key, args);
}
