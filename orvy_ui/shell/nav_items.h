#pragma once

#include "host_api/page_names.h"

#include <QString>

#include <array>

namespace orvy {

// The symbol (of the icon font) of each sidebar entry, by page index.
inline constexpr std::array<const char *, kOrvyPageNames.size()> kShellNavSymbols {
    "dashboard", "terrain", "file_download", "tune", "info_outline", "person", "school",
};

// The string key of a sidebar entry's label, which is also its page's title:
// "nav." and the page's name.
inline QString shellNavLabelKey(int index)
{
    return QStringLiteral("nav.") + QLatin1String(kOrvyPageNames[index]);
}

} // namespace orvy
