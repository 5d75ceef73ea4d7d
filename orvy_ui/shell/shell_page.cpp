/*
 * Lays out the shell and keeps it in step with the controller. The controller's changed signal and
 * a language change both end in redraw(), which refreshes the sidebar and the update bar and lets
 * showContent() choose between spinner, failure panel and page. A page comes from the cache or,
 * failing that, from buildPage(), and notePageOnShow() then tells the views about the switch.
 */
#include "shell/shell_page.h"

#include "core/i18n.h"
#include "core/palette.h"
#include "core/shell_controller.h"
#include "core/teacher_gate.h"
#include "host_api/startup_trace.h"
#include "keyboard/reading_order.h"
#include "pages/common/page_view.h"
#include "pages/common/teacher_pin_dialog.h"
#include "shell/backend_down.h"
#include "shell/nav_items.h"
#include "shell/sidebar.h"
#include "shell/update_bar.h"
#include "widgets/components/orvy_divider.h"
#include "widgets/controls/orvy_spinner.h"
#include "window_chrome/title_bar.h"

#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QPainter>
#include <QStackedWidget>
#include <QVBoxLayout>

#include <utility>

namespace orvy {

ShellPage::ShellPage(ShellController *controller, QWidget *parent,
                     const OrvyPluginRegistry *plugins)
    : QWidget(parent)
    , m_controller(controller)
    , m_plugins(plugins)
{
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    m_titleBar = new OrvyTitleBar(QStringLiteral("Brisvel ORVY"), this);
    column->addWidget(m_titleBar);

    auto *body = new QHBoxLayout;
    body->setSpacing(0);
    m_sidebar = new ShellSidebar(controller, this);
    body->addWidget(m_sidebar);
    // The upright rule between the sidebar and the content.
    body->addWidget(new OrvyDivider(Qt::Vertical, 0, this));

    auto *main = new QVBoxLayout;
    main->setSpacing(0);
    // Two stacks, one inside the other: this one picks spinner, failure panel or pages, and
    // m_pages picks the page.
    m_content = new QStackedWidget(this);
    m_spinnerArea = new QWidget(m_content);
    auto *centre = new QGridLayout(m_spinnerArea);
    m_spinner = new OrvySpinner(m_spinnerArea, 22, 2);
    centre->addWidget(m_spinner, 0, 0, Qt::AlignCenter);
    m_backendDown = new ShellBackendDown(controller, m_content);
    m_pages = new QStackedWidget(m_content);
    m_content->addWidget(m_spinnerArea);
    m_content->addWidget(m_backendDown);
    m_content->addWidget(m_pages);
    main->addWidget(m_content, 1);
    m_updateBar = new ShellUpdateBar(controller, this);
    main->addWidget(m_updateBar);
    body->addLayout(main, 1);
    column->addLayout(body, 1);

    // A request the teacher lock refuses asks for the PIN over this window.
    controller->teacherGate().setPrompt(std::make_unique<DialogPinPrompt>(this));
    // Connected and drawn once before bootstrap(), so a change signalled during that call already
    // finds a complete window.
    connect(controller, &ShellController::changed, this, &ShellPage::redraw);
    redraw();
    // Opening the shell brings the application up; not awaited.
    controller->bootstrap();
}

// Index 2 in English gives "2:en". Another language gives another key, so the page is built anew
// and the earlier one stays in the cache.
QString ShellPage::pageKey(int index)
{
    return QString::number(index) + QLatin1Char(':') + I18n::language();
}

// Read from the stack itself, so there is no second record to keep in step.
ShellPage::Content ShellPage::content() const
{
    if (m_content->currentWidget() == m_spinnerArea)
        return Content::Spinner;
    if (m_content->currentWidget() == m_backendDown)
        return Content::BackendDown;
    return Content::Page;
}

QStringList ShellPage::pageCacheKeys() const
{
    QStringList keys;
    for (const auto &entry : m_pageCache)
        keys << entry.first;
    return keys;
}

QWidget *ShellPage::cachedPage(const QString &key) const
{
    for (const auto &entry : m_pageCache) {
        if (entry.first == key)
            return entry.second;
    }
    return nullptr;
}

QWidget *ShellPage::currentPage() const
{
    // m_pages keeps its last page while the spinner or the panel covers it, hence the check.
    return content() == Content::Page ? m_pages->currentWidget() : nullptr;
}

void ShellPage::redraw()
{
    if (m_controller->settings())
        orvy::StartupTrace::mark(orvy::StartupTrace::kSettings);
    m_sidebar->refresh();
    showContent();
    m_updateBar->setVisible(m_controller->updateVisible());
    m_updateBar->refresh();
    update();
}

void ShellPage::showContent()
{
    const int index = m_controller->pageIndex();
    // Settings win over an error: once they are there, a later failure does not replace the page.
    // Without them, no error means still waiting, and an error brings the panel.
    if (index != kCoursewarePage && !m_controller->settings()) {
        if (!m_controller->backendError()) {
            m_content->setCurrentWidget(m_spinnerArea);
        } else {
            m_backendDown->refresh();
            m_content->setCurrentWidget(m_backendDown);
        }
        notePageOnShow(nullptr);
        return;
    }
    const QString key = pageKey(index);
    QWidget *page = cachedPage(key);
    if (!page) {
        page = buildPage(m_controller, index, m_pages, m_plugins);
        // The cache holds plain pointers while the stack owns the widgets, so a page deleted
        // elsewhere would leave a dangling entry here.
        m_pageCache.append({ key, page });
        m_pages->addWidget(page);
    }
    // The others stay alive, hidden: no drawing, no input.
    m_pages->setCurrentWidget(page);
    m_content->setCurrentWidget(m_pages);
    // Comes after both stacks have switched, so pageOpened() runs with its page already current.
    notePageOnShow(page);
}

void ShellPage::notePageOnShow(QWidget *page)
{
    // redraw() runs on every controller change; without this test a page would be told again each
    // time that it has opened.
    if (page == m_pageOnShow)
        return;
    // The new page is recorded before either view is called, so a redraw set off by pageClosed()
    // returns at once. A null page, or one that is no PageView, fails the cast and is passed over.
    const QPointer<QWidget> previous = std::exchange(m_pageOnShow, page);
    if (auto *view = dynamic_cast<PageView *>(previous.data()))
        view->pageClosed();
    if (auto *view = dynamic_cast<PageView *>(page))
        view->pageOpened();
}

void ShellPage::paintEvent(QPaintEvent *)
{
    QPainter(this).fillRect(rect(), OrvyColors::appBg());
    if (orvy::StartupTrace::enabled() && m_controller->settings())
        orvy::StartupTrace::mark(orvy::StartupTrace::kShell);
}

bool ShellPage::focusNextPrevChild(bool next)
{
    // Pages are built on their first visit, after the update bar; Tab still
    // goes sidebar, page, update bar, as the screen reads.
    return orvy::focusNextInReadingOrder(this, next) || QWidget::focusNextPrevChild(next);
}

// A repaint would not be enough: the language is part of pageKey(), so showContent() has to look
// up or build another page.
void ShellPage::changeEvent(QEvent *event)
{
    // The root sends this when the language or the accent changes.
    if (event->type() == QEvent::LanguageChange)
        redraw();
    QWidget::changeEvent(event);
}

} // namespace orvy
