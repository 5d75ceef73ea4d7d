#include "app/startup_tour.h"

#include "core/shell_controller.h"
#include "host_api/page_names.h"
#include "host_api/startup_trace.h"

#include <QTimer>

namespace orvy {

StartupTour::StartupTour(ShellController *controller, QWidget *window, int rounds, QObject *parent)
    : QObject(parent)
    , m_controller(controller)
    , m_window(window)
    , m_steps(rounds * int(kOrvyPageNames.size()))
    , m_pageCount(int(kOrvyPageNames.size()))
{
    StartupTrace::whenMarked(StartupTrace::kHome, this, [this] { step(); });
}

void StartupTour::step()
{
    if (!m_window)
        return;
    // Pages 1, 2, … and the home page (0) last in each round, so the tour ends
    // where it began.
    const int page = (m_step + 1) % m_pageCount;
    m_controller->goTo(page);
    // Drawn now, not at the next idle moment: each visit builds and shows the page.
    m_window->repaint();
    if (++m_step < m_steps) {
        // Through the event loop, so what the page started on showing runs.
        QTimer::singleShot(0, this, &StartupTour::step);
        return;
    }
    StartupTrace::mark(StartupTrace::kPagesVisited);
}

} // namespace orvy
