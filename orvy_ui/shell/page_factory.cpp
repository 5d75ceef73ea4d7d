// Which widget stands behind each sidebar entry. Each real page replaces its
// placeholder here with one line.
#include "pages/about/about_view.h"
#include "pages/courseware/courseware_page.h"
#include "pages/home/home_view.h"
#include "shell/nav_items.h"
#include "shell/placeholder_page.h"
#include "shell/shell_page.h"

namespace orvy {

QWidget *ShellPage::buildPage(ShellController *controller, int index, QWidget *parent)
{
    switch (index) {
    case 1: // courseware: needs no controller
        return new CoursewarePage(parent);
    case 2: // downloads
    case 3: // settings
    case 5: // account
        return new ShellPlaceholderPage(index, QString::fromLatin1(kShellNavItems[index].labelKey),
                                        parent);
    case 4: // about
        return new orvy::AboutView(controller, parent);
    default: // 0 and anything unknown: the model library
        return new orvy::HomeView(controller, parent);
    }
}

} // namespace orvy
