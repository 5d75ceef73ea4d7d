#pragma once

#include <span>

namespace orvy {

// The rows of the string table, kept in one file per area of the interface
// (string_table_<area>.cpp); string_table.cpp joins them into the one table.
//
// Rows keep both languages of a key side by side, so a text and its
// translation are reviewed together and a key can never exist in one language
// only. Chinese texts use full-width punctuation and 「」 around quoted names;
// progress texts end in the single "…" character. Placeholders are "{0}",
// "{1}", ... filled by position (I18n::fill).
//
// A text that counts something ("{0} models") names the count {0}. English
// says "1 model" but "0 models" and "2 models", so such a row also carries the
// English singular (I18n::count picks it); Chinese has one form for every
// number and needs none.
namespace OrvyStringTable {

struct Row
{
    const char *key;
    const char *zhCN;
    const char *en;
    const char *enOne = nullptr; // the English text for a count {0} of one
};

// Each area's rows, in the order the table lists the areas.
std::span<const Row> libraryRows();
std::span<const Row> downloadRows();
std::span<const Row> settingsRows();
std::span<const Row> commonRows();
std::span<const Row> aboutRows();
std::span<const Row> accountRows();
std::span<const Row> lessonRows();

} // namespace OrvyStringTable

} // namespace orvy
