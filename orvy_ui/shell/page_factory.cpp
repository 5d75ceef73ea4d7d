// Which widget stands behind each sidebar entry.
#include "host_api/page_names.h"
#include "host_api/startup_trace.h"
#include "pages/about/about_view.h"
#include "pages/courseware/courseware_page.h"
#include "pages/download/download_view.h"
#include "pages/home/home_view.h"
#include "pages/lessons/lessons_view.h"
#include "pages/settings/settings_view.h"
#include "pages/user/user_page.h"
#include "shell/shell_page.h"

namespace orvy {

QWidget *ShellPage::buildPage(ShellController *controller, int index, QWidget *parent,
                              const OrvyPluginRegistry *plugins)
{
    switch (index) {
    case kCoursewarePage: // needs no controller
        return new CoursewarePage(plugins, parent);
    case kDownloadPage:
        return new DownloadView(controller, parent);
    case kSettingsPage:
        return new SettingsView(controller, parent);
    case kAboutPage:
        return new AboutView(controller, parent);
    case kUserPage:
        return new UserPage(controller, parent);
    case kLessonsPage:
        return new LessonsView(controller, plugins, parent);
    default: { // the model library, also for anything unknown
        auto *home = new HomeView(controller, parent);
        // The start-up benchmark's last milestone: the first page drawn.
        StartupTrace::markAtFirstPaint(home, StartupTrace::kHome);
        return home;
    }
    }
}

} // namespace orvy
