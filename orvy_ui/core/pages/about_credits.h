#pragma once

#include "common/configured_text.h"

#include <QJsonObject>
#include <QString>

namespace orvy {

// What the about page credits beyond the backend's record: the two people it
// thanks and the handle on the Git service. They are a school's own data, so
// they live in a small file shipped beside the programs (about-credits.json)
// that can be edited without building anything:
//
//   {
//     "geographyCredit": {"zh-CN": "地理内容顾问", "en": "Geography adviser"},
//     "gitCredit": "A. Teacher",
//     "gitServiceHandle": "school-git-admin",
//     "contributors": [{"name": "A. Teacher", "contributions": 12}]
//   }
//
// The same file's "contributors" reach the page through the backend's about
// record (backend/about/about_contributors).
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
