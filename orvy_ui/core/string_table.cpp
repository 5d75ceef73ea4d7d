#include "core/string_table.h"

#include "core/string_table_rows.h"

#include <array>
#include <initializer_list>
#include <span>
#include <vector>

namespace orvy {

namespace OrvyStringTable {

namespace {

// Every row in table order: the areas one after another.
const std::vector<Row> &allRows()
{
    static const std::vector<Row> rows = [] {
        std::vector<Row> all;
        for (const std::span<const Row> area :
             { libraryRows(), downloadRows(), settingsRows(), commonRows(), aboutRows(),
               accountRows(), lessonRows() })
            all.insert(all.end(), area.begin(), area.end());
        return all;
    }();
    return rows;
}

struct Language
{
    QString code;
    const char *Row::*text;
    const char *Row::*one; // its singular texts; null when it has no plural
};

const std::array<Language, 2> &tableLanguages()
{
    static const std::array<Language, 2> table {
        Language { QStringLiteral("zh-CN"), &Row::zhCN, nullptr },
        Language { QStringLiteral("en"), &Row::en, &Row::enOne },
    };
    return table;
}

const Language *findLanguage(const QString &code)
{
    for (const auto &language : tableLanguages()) {
        if (language.code == code)
            return &language;
    }
    return nullptr;
}

QHash<QString, QString> buildTexts(const Language &language)
{
    QHash<QString, QString> texts;
    texts.reserve(allRows().size());
    for (const Row &row : allRows())
        texts.insert(QString::fromUtf8(row.key), QString::fromUtf8(row.*language.text));
    return texts;
}

QHash<QString, QString> buildSingulars(const Language &language)
{
    QHash<QString, QString> texts;
    if (!language.one)
        return texts;
    for (const Row &row : allRows()) {
        if (const char *one = row.*language.one)
            texts.insert(QString::fromUtf8(row.key), QString::fromUtf8(one));
    }
    return texts;
}

// The index of a table language in tableLanguages(), or -1.
qsizetype languageIndex(const QString &code)
{
    const Language *found = findLanguage(code);
    return found ? found - tableLanguages().data() : -1;
}

} // namespace

const QStringList &languages()
{
    static const QStringList codes = [] {
        QStringList list;
        for (const auto &language : tableLanguages())
            list << language.code;
        return list;
    }();
    return codes;
}

QList<std::pair<QString, QString>> entries(const QString &language)
{
    QList<std::pair<QString, QString>> list;
    const Language *found = findLanguage(language);
    if (!found)
        return list;
    list.reserve(allRows().size());
    for (const Row &row : allRows())
        list.append({ QString::fromUtf8(row.key), QString::fromUtf8(row.*found->text) });
    return list;
}

const QHash<QString, QString> *texts(const QString &language)
{
    // Built once per language on first use; screens look texts up on every
    // redraw, so each lookup is one hash probe.
    static const std::array<QHash<QString, QString>, 2> byLanguage {
        buildTexts(tableLanguages()[0]),
        buildTexts(tableLanguages()[1]),
    };
    const qsizetype index = languageIndex(language);
    return index < 0 ? nullptr : &byLanguage[static_cast<std::size_t>(index)];
}

const QHash<QString, QString> *singulars(const QString &language)
{
    static const std::array<QHash<QString, QString>, 2> byLanguage {
        buildSingulars(tableLanguages()[0]),
        buildSingulars(tableLanguages()[1]),
    };
    const qsizetype index = languageIndex(language);
    return index < 0 ? nullptr : &byLanguage[static_cast<std::size_t>(index)];
}

} // namespace OrvyStringTable

} // namespace orvy
