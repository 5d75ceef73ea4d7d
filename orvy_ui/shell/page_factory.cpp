// Which widget stands behind each sidebar entry. Each real page replaces its
// placeholder here with one line.
#include "pages/courseware/courseware_page.h"
#include "pages/home/home_view.h"
#include "shell/nav_items.h"
#include "shell/placeholder_page.h"
#include "shell/shell_page.h"

namespace orvy {

QWidget *ShellPage::buildPage(ShellController *controller, int index, QWidget *parent,
                              const OrvyPluginRegistry *plugins)
{
    switch (index) {
    case kCoursewarePage: // needs no controller, but the host's web view
        return new CoursewarePage(plugins, parent);
    case kDownloadPage:
    case kSettingsPage:
    case kAboutPage:
    case kUserPage:
        return new ShellPlaceholderPage(index, shellNavLabelKey(index), parent);
    default: // kHomePage and anything unknown: the model library
        return new orvy::HomeView(controller, parent);
    }
}

} // namespace orvy
