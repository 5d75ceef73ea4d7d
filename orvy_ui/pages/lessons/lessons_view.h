#pragma once

#include "core/pages/lessons_state.h"
#include "pages/common/page_view.h"

#include <QList>
#include <QPointer>
#include <QWidget>

class QPushButton;
class QStackedWidget;
class QVBoxLayout;

namespace orvy {

class LessonEditor;
class LessonRow;
class NoticeSlot;
class OrvyPageHeader;
class OrvyPluginRegistry;
class OrvyText;
class PageScrollArea;
class PresenterWindow;
class StatusSwitcher;

// The lessons page: the list of lessons with whether each is ready, "New
// lesson", and in place of the list, the editor of one lesson. Start opens
// the lesson in a presenter window. It owns its state; destroying the view is
// the page closing.
class LessonsView : public QWidget, public PageView
{
    Q_OBJECT
public:
    // `plugins` give the presenter the courseware's web view; `fixTimer` is
    // for tests.
    LessonsView(ShellController *controller, const OrvyPluginRegistry *plugins = nullptr,
                QWidget *parent = nullptr, std::unique_ptr<OneShotTimer> fixTimer = {});
    ~LessonsView() override;

    LessonsState *state() const { return m_state; }
    OrvyPageHeader *header() const { return m_header; }
    QPushButton *newButton() const { return m_new; }
    NoticeSlot *noticeSlot() const { return m_notice; }
    StatusSwitcher *body() const { return m_body; }
    const QList<LessonRow *> &rows() const { return m_rows; }
    LessonRow *row(const QString &lessonId) const;
    // The editor while one is open, else null.
    LessonEditor *editor() const;
    // The presenter while a lesson is shown, else null.
    PresenterWindow *presenter() const;

    void pageOpened() override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void redraw();
    void rebuildRows();
    void openEditor(const LessonInfo &lesson);
    void closeEditor();
    void present(const LessonInfo &lesson);

    ShellController *m_controller;
    const OrvyPluginRegistry *m_plugins;
    LessonsState *m_state;
    QStackedWidget *m_modes;
    PageScrollArea *m_scroll;
    OrvyPageHeader *m_header;
    QPushButton *m_new;
    NoticeSlot *m_notice;
    QWidget *m_empty;
    QWidget *m_list;
    QVBoxLayout *m_listColumn;
    StatusSwitcher *m_body;
    QList<LessonRow *> m_rows;
    QStringList m_drawnIds;
    QPointer<LessonEditor> m_editor;
    QPointer<PresenterWindow> m_presenter;
};

} // namespace orvy
