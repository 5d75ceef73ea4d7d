#pragma once

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include <utility>

namespace orvy {

// Every text the interface shows, in every language it speaks. The table is
// compiled in and never changes at run time: no text is read from disk, so a
// missing or damaged file can never leave a screen without words.
namespace OrvyStringTable {

// The languages of the table in table order: "zh-CN" first, then "en".
const QStringList &languages();

// One language's keys and texts in table order; empty for a language the
// table does not hold.
QList<std::pair<QString, QString>> entries(const QString &language);

// One language's texts by key, built on first use and kept for the process;
// nullptr for a language the table does not hold.
const QHash<QString, QString> *texts(const QString &language);

// One language's texts for a count of one, by key, for the rows that count
// something ({0}); empty for a language with one form for every number (Chinese),
// nullptr for a language the table does not hold.
const QHash<QString, QString> *singulars(const QString &language);

} // namespace OrvyStringTable

} // namespace orvy
