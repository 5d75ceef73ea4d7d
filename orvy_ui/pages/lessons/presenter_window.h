#pragma once

#include "core/pages/presenter_state.h"

#include <QPointer>
#include <QWidget>

class QScreen;
class QStackedWidget;

namespace orvy {

class CoursewarePage;
class OrvyPluginRegistry;
class OrvyText;
class TeacherPanel;

// A lesson presented full screen: the step on show (the courseware, or a
// card naming the model, whose own window covers it on the same screen) on
// the presentation screen, and the teacher's panel, under it on a single
// screen or in a window of its own on the teacher's screen when there are
// two. The keys of a presentation clicker work in both windows and in the
// model's. It closes when the lesson ends, and deletes itself when closed.
class PresenterWindow : public QWidget
{
    Q_OBJECT
public:
    // `teacherWindow` is the launcher's window: its screen is the teacher's.
    PresenterWindow(ShellController *controller, const LessonInfo &lesson,
                    const OrvyPluginRegistry *plugins, QWidget *teacherWindow);
    ~PresenterWindow() override;

    PresenterState *state() const { return m_state; }
    TeacherPanel *panel() const { return m_panel; }
    // The panel's own window when it is on another screen, else null.
    QWidget *panelWindow() const { return m_panelWindow; }
    OrvyText *stageTitle() const { return m_stageTitle; }
    CoursewarePage *courseware() const { return m_courseware; }

    // Shows the window full screen on `screen` and opens the first step.
    void present(QScreen *screen);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    void redraw();
    bool belongsHere(QObject *object) const;

    PresenterState *m_state;
    const OrvyPluginRegistry *m_plugins;
    QPointer<QWidget> m_teacherWindow;
    QStackedWidget *m_stage;
    QWidget *m_modelCard;
    OrvyText *m_stageTitle;
    OrvyText *m_stageHint;
    CoursewarePage *m_courseware = nullptr;
    TeacherPanel *m_panel;
    QPointer<QWidget> m_panelWindow;
};

} // namespace orvy
