#pragma once

#include "core/pages/lessons_state.h"

#include <QWidget>

class QPushButton;
class QVBoxLayout;

namespace orvy {

class OrvyCard;
class OrvyText;

// One lesson in the list: its title and number of steps, whether it is ready
// (or what each step misses, in words), and its actions: Fix while a
// download can mend it, Start, Edit and Delete.
class LessonRow : public QWidget
{
    Q_OBJECT
public:
    explicit LessonRow(const QString &lessonId, QWidget *parent = nullptr);

    QString lessonId() const { return m_lessonId; }
    OrvyText *titleText() const { return m_title; }
    OrvyText *stepsText() const { return m_steps; }
    OrvyText *statusText() const { return m_status; }
    QPushButton *fixButton() const { return m_fix; }
    QPushButton *startButton() const { return m_start; }
    QPushButton *editButton() const { return m_edit; }
    QPushButton *deleteButton() const { return m_delete; }

    void draw(const LessonInfo &lesson, const LessonsState::Readiness &readiness, bool fixing);

Q_SIGNALS:
    void fixClicked(const QString &lessonId);
    void startClicked(const QString &lessonId);
    void editClicked(const QString &lessonId);
    void deleteClicked(const QString &lessonId);

private:
    QString m_lessonId;
    OrvyText *m_title;
    OrvyText *m_steps;
    OrvyText *m_status;
    QPushButton *m_fix;
    QPushButton *m_start;
    QPushButton *m_edit;
    QPushButton *m_delete;
};

} // namespace orvy
