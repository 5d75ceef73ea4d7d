#pragma once

#include <QString>

#include <array>

namespace orvy {

// One entry of the sidebar: a symbol of the icon font and the key of its label.
// The position in kShellNavItems is the page index.
struct ShellNavItem
{
    const char *symbol;
    const char *labelKey;
};

inline constexpr std::array<ShellNavItem, 6> kShellNavItems { {
    { "dashboard", "nav.home" },
    { "terrain", "nav.courseware" },
    { "file_download", "nav.download" },
    { "tune", "nav.settings" },
    { "info_outline", "nav.about" },
    { "person", "nav.user" },
} };

// The page that works without the backend.
inline constexpr int kCoursewarePageIndex = 1;

} // namespace orvy
