#pragma once

#include <QJsonArray>
#include <QString>

namespace orvy::backend {

// The contributors the about page lists. They are curated, not taken from the
// repository's history (whose author names may be anything a machine was set
// up with): the "contributors" list of the credits file shipped beside the
// programs (about-credits.json), which a school edits without building:
//
//   "contributors": [
//     {"name": {"zh-CN": "林老师", "en": "Ms Lin"}, "contributions": 12,
//      "avatarUrl": "https://…"}
//   ]
//
// A name is one text or one per language; "contributions" (a whole number,
// 0 when left out) and "avatarUrl" (left out when empty) are optional.
namespace AboutContributors {

// ORVY_BACKEND_ABOUT_CREDITS names another file (tests); else the one beside
// the programs.
QString creditsFile();

// The list as the about record carries it, with each name in `language`;
// entries without a name are skipped. A missing or broken file gives an empty
// list: the page then says that there is no contributor information.
QJsonArray read(const QString &path, const QString &language);

} // namespace AboutContributors

} // namespace orvy::backend
