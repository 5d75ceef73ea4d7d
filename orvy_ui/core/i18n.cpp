#include "core/i18n.h"

#include "core/string_table.h"

#include <utility>

namespace orvy {

namespace {

// Functions rather than global strings, so a lookup made while other static
// objects are still being built never meets an unbuilt string.
QString chinese()
{
    return QStringLiteral("zh-CN");
}
QString english()
{
    return QStringLiteral("en");
}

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
        return subtag == u"zh" ? chinese() : english();
    }
    return code.startsWith(u"en") ? english() : chinese();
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
    // Chinese is the fallback table: it is the language the window starts in,
    // and a key that only it carries still reads better than its dotted name.
    const auto *fallback = OrvyStringTable::texts(chinese());
    const auto *table = OrvyStringTable::texts(instance().m_language);
    if (!table)
        table = fallback;

    QString text = key;
    if (auto it = table->constFind(key); it != table->constEnd())
        text = *it;
    else if (auto zh = fallback->constFind(key); zh != fallback->constEnd())
        text = *zh;
    return fill(std::move(text), args);
}

QString I18n::count(const QString &key, qint64 n, const QVariantList &more)
{
    const QVariantList args = QVariantList { n } + more;
    if (n == 1) {
        const auto *singulars = OrvyStringTable::singulars(instance().m_language);
        if (singulars) {
            if (auto it = singulars->constFind(key); it != singulars->constEnd())
                return fill(*it, args);
        }
    }
    return t(key, args);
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

QString TCount(const QString &key, qint64 n, const QVariantList &more)
{
    return I18n::count(key, n, more);
}

} // namespace orvy
