#pragma once

#include <QHash>
#include <QJsonObject>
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

// What the about page credits that is not in the repository's history: the two
// people it thanks and the handle on the Git service. They are a school's own
// data, so they live in a small file shipped beside the programs
// (about-credits.json) that can be edited without building anything:
//
//   {
//     "geographyCredit": {"zh-CN": "地理内容顾问", "en": "Geography adviser"},
//     "gitCredit": "A. Teacher",
//     "gitServiceHandle": "school-git-admin"
//   }
struct AboutCredits
{
    static constexpr const char *kFileName = "about-credits.json";

    ConfiguredText geographyCredit;
    ConfiguredText gitCredit;
    ConfiguredText gitServiceHandle;

    static AboutCredits fromJson(const QJsonObject &json);
    // Reads the file; a missing or unreadable file, or one that is not a JSON
    // object, gives empty credits (the page then shows a dash), never a failure:
    // a broken credits file must not take the about page down with it.
    static AboutCredits load(const QString &path);
    // The file beside the running program.
    static QString defaultPath();
};

} // namespace orvy
