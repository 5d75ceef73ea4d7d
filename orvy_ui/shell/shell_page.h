#pragma once

#include <QList>
#include <QPair>
#include <QPointer>
#include <QWidget>

class QStackedWidget;

namespace orvy {

class OrvyPluginRegistry;
class OrvySpinner;
class OrvyTitleBar;
class ShellBackendDown;
class ShellController;
class ShellSidebar;
class ShellUpdateBar;

// The one screen: title bar, sidebar, the content area and the update bar.
// Until the backend has answered, the content area shows a spinner or the
// backend-down screen (the courseware works without the backend). Each page
// is created on its first visit under a key of index and language and kept
// alive, hidden, afterwards, so switching back is instant and keeps its state;
// a page's view hears when it comes on show and when it goes out of sight.
class ShellPage : public QWidget
{
    Q_OBJECT
public:
    enum class Content { Spinner, BackendDown, Page };

    // Starts the controller's start-up; the controller outlives the page.
    // `plugins` are the host's (the embedded web view); without them the
    // courseware page says it cannot show the course.
    explicit ShellPage(ShellController *controller, QWidget *parent = nullptr,
                       const OrvyPluginRegistry *plugins = nullptr);

    // Creates the page for `index` (an OrvyPageIndex); every unknown index
    // gives the model library.
    static QWidget *buildPage(ShellController *controller, int index, QWidget *parent,
                              const OrvyPluginRegistry *plugins = nullptr);
    // The cache key of a page: "<index>:<language>".
    static QString pageKey(int index);

    Content content() const;
    QStringList pageCacheKeys() const;
    QWidget *cachedPage(const QString &key) const;
    // The page shown, or null while the spinner or the backend-down screen is.
    QWidget *currentPage() const;

    OrvyTitleBar *titleBar() const { return m_titleBar; }
    ShellSidebar *sidebar() const { return m_sidebar; }
    ShellUpdateBar *updateBar() const { return m_updateBar; }
    ShellBackendDown *backendDown() const { return m_backendDown; }

public Q_SLOTS:
    // Draws the controller's state again.
    void redraw();

protected:
    void paintEvent(QPaintEvent *event) override;
    bool focusNextPrevChild(bool next) override;
    void changeEvent(QEvent *event) override;

private:
    void showContent();
    // Tells the page that went out of sight and the one that came on show.
    void notePageOnShow(QWidget *page);

    ShellController *m_controller;
    const OrvyPluginRegistry *m_plugins;
    OrvyTitleBar *m_titleBar;
    ShellSidebar *m_sidebar;
    QStackedWidget *m_content;
    QWidget *m_spinnerArea;
    OrvySpinner *m_spinner;
    ShellBackendDown *m_backendDown;
    QStackedWidget *m_pages;
    ShellUpdateBar *m_updateBar;
    // In order of creation; never shrinks while the shell lives.
    QList<QPair<QString, QWidget *>> m_pageCache;
    // The page last told it is on show.
    QPointer<QWidget> m_pageOnShow;
};

} // namespace orvy
