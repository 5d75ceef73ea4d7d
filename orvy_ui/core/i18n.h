#pragma once

#include <QLocale>
#include <QObject>
#include <QString>
#include <QVariantList>

#include <functional>

namespace orvy {

// The language in force for the whole process and the lookup of texts by key.
// One instance; every member is static. The language only ever holds one of
// the table's languages ("zh-CN" or "en") and starts as "zh-CN", so the window
// speaks Chinese until the backend's settings have been read.
class I18n : public QObject
{
    Q_OBJECT
public:
    static I18n &instance();

    static QString language();

    // The table language for a stored language setting: empty or "auto" follows
    // the system's primary locale (Chinese of any region or script gives
    // "zh-CN", anything else "en"); a code that starts with "en" gives "en";
    // every other code gives "zh-CN". Case-sensitive and untrimmed on purpose,
    // so the stored value means the same here as it does to the backend.
    static QString resolve(const QString &code);

    // Resolves `code` and makes it the language in force; listeners hear of it
    // only when the language really changes, so re-applying unchanged settings
    // redraws nothing.
    static void setLanguage(const QString &code);

    // The text of `key` in the language in force, falling back to Chinese and
    // then to the key itself, with "{0}", "{1}", ... filled from `args`.
    static QString t(const QString &key, const QVariantList &args = {});

    // The text of `key`, a text that counts something, for the count `n`:
    // "{0}" is `n` and "{1}", ... come from `more`. In a language that tells
    // one thing from several (English: "1 model", "0 models", "2 models") a
    // count of exactly one takes the key's singular text; otherwise, and in
    // Chinese, it reads as t() would.
    static QString count(const QString &key, qint64 n, const QVariantList &more = {});

    // Replaces every "{i}" by argument i, for i = 0, 1, ... in order, each step
    // working on the result of the one before. Strings go in verbatim, other
    // values as their ordinary text (integers in decimal). Placeholders without
    // an argument stay as written; surplus arguments are ignored.
    static QString fill(QString text, const QVariantList &args);

    // Where the system's primary locale comes from. Tests install their own to
    // walk the "auto" rules in one process; an empty function restores
    // QLocale::system(). The locale is asked at every resolve, never cached, so
    // a change of the system's language is seen by the next resolve.
    using LocaleProvider = std::function<QLocale()>;
    static void setSystemLocaleProvider(LocaleProvider provider);

Q_SIGNALS:
    void languageChanged(const QString &language);

private:
    I18n() = default;
    QString m_language = QStringLiteral("zh-CN");
};

// The shorthand every screen calls: the text of `key` in the language in force.
QString T(const QString &key, const QVariantList &args = {});
// The same for a text that counts something: I18n::count.
QString TCount(const QString &key, qint64 n, const QVariantList &more = {});

} // namespace orvy
