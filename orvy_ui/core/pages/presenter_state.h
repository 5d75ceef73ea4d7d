#pragma once

#include "core/api/lesson_records.h"
#include "core/model_window_link.h"
#include "core/pages/page_state.h"
#include "core/presenter_keys.h"

#include <QHash>
#include <QPointer>
#include <QString>

#include <optional>

#include <qcoro/qcorotask.h>

namespace orvy {

// A lesson being presented: which step is on show, what the teacher reads
// beside it (where they are, the step's note), and the moves between steps.
// Entering a model step opens the model through the backend, full screen on
// the presentation screen, in a window that hands the presenter's keys back
// (core/model_window_link.h) and closes when the step is left or the lesson
// ends; a courseware step is drawn by the view. Ending says finished().
class PresenterState : public PageState
{
    Q_OBJECT
public:
    // The lesson has at least one step (the backend keeps no other).
    PresenterState(ShellController *controller, LessonInfo lesson, QObject *parent = nullptr);

    const LessonInfo &lesson() const { return m_lesson; }
    int index() const { return m_index; }
    int count() const { return int(m_lesson.steps.size()); }
    const LessonStepInfo &step() const { return m_lesson.steps.at(m_index); }
    bool showsCourseware() const { return step().kind == LessonStepInfo::Kind::Courseware; }
    // "Step 2 of 4".
    QString positionText() const;
    // The model's name, or the courseware's.
    QString stepTitle() const;
    QString note() const { return step().note; }
    bool canGoBack() const { return m_index > 0; }
    bool canGoOn() const { return m_index + 1 < count(); }
    bool hasEnded() const { return m_ended; }

    // The screen model steps fill (a QScreen's name); without one they open
    // in an ordinary window.
    void setPresentationScreen(std::optional<QString> name) { m_screen = std::move(name); }
    // The model window of the step on show, once it has come up and linked.
    bool hasModelWindow() const { return m_modelWindow && m_modelWindow->isConnected(); }

    // Shows the first step; the model names are read meanwhile.
    void open();
    void next();
    void previous();
    void end();
    // Does what the key means while presenting; false when it means nothing.
    bool handleKey(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier);

Q_SIGNALS:
    void finished();

private:
    void goTo(int index);
    void closeModelWindow();
    void follow(PresenterChannel::Move move);
    QCoro::Task<> enterStep();
    QCoro::Task<> loadNames();

    LessonInfo m_lesson;
    int m_index = 0;
    bool m_ended = false;
    QHash<QString, QString> m_names;
    std::optional<QString> m_screen;
    QPointer<ModelWindowLink> m_modelWindow;
};

} // namespace orvy
