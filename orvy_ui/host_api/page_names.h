#pragma once

#include <QString>
#include <QStringList>

#include <array>

namespace orvy {

// The pages of the interface, in sidebar order. The index is what the host
// hands the interface as the first page, what the shell builds a page for and
// where the page's sidebar entry sits; the name is what the host's --page
// option takes and what the page's sidebar label is keyed by.
enum OrvyPageIndex : int {
    kHomePage,
    kCoursewarePage,
    kDownloadPage,
    kSettingsPage,
    kAboutPage,
    kUserPage,
    kLessonsPage,
};

inline constexpr std::array<const char *, 7> kOrvyPageNames {
    "home", "courseware", "download", "settings", "about", "user", "lessons",
};
static_assert(kOrvyPageNames.size() == kLessonsPage + 1, "one name per page index");

// Every page name, in index order.
QStringList orvyPageNames();
// The index of the page called `name`, or -1 when no page is.
int orvyPageIndex(const QString &name);

} // namespace orvy
