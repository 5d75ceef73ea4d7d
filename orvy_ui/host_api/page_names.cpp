/*
 * Derives page lists and indexes from kOrvyPageNames' order.
 */
#include "host_api/page_names.h"

namespace orvy {

QStringList orvyPageNames()
{
    QStringList names;
    for (const char *name : kOrvyPageNames)
        names << QString::fromLatin1(name);
    return names;
}

int orvyPageIndex(const QString &name)
{
    // The match is case-sensitive: "download" gives 2, "Download" -1.
    return int(orvyPageNames().indexOf(name));
}

} // namespace orvy
