// Which widget stands behind each sidebar entry.
#include "pages/about/about_view.h"
#include "pages/courseware/courseware_page.h"
#include "pages/download/download_view.h"
#include "pages/home/home_view.h"
#include "pages/settings/settings_view.h"
#include "pages/user/user_page.h"
#include "shell/shell_page.h"

namespace orvy {

QWidget *ShellPage::buildPage(ShellController *controller, int index, QWidget *parent)
{
    switch (index) {
    case 1: // courseware: needs no controller
        return new CoursewarePage(parent);
    case 2: // downloads
        return new DownloadView(controller, parent);
    case 3: // settings
        return new SettingsView(controller, parent);
    case 4: // about
        return new AboutView(controller, parent);
    case 5: // account
        return new UserPage(controller, parent);
    default: // 0 and anything unknown: the model library
        return new HomeView(controller, parent);
    }
}

} // namespace orvy
