#pragma once

#include <QWidget>

class QPushButton;

namespace orvy {

class OrvyText;
class PresenterState;

// What the teacher sees while presenting: where they are ("Step 2 of 4"),
// the step's name and note, Previous, Next and End, and which keys do the
// same. It sits under the presented step on a single screen, or alone on the
// teacher's screen when the lesson is shown on another one.
class TeacherPanel : public QWidget
{
    Q_OBJECT
public:
    explicit TeacherPanel(PresenterState *state, QWidget *parent = nullptr);

    OrvyText *positionText() const { return m_position; }
    OrvyText *titleText() const { return m_title; }
    OrvyText *noteText() const { return m_note; }
    OrvyText *noticeText() const { return m_notice; }
    QPushButton *previousButton() const { return m_previous; }
    QPushButton *nextButton() const { return m_next; }
    QPushButton *endButton() const { return m_end; }

    void redraw();

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    PresenterState *m_state;
    OrvyText *m_position;
    OrvyText *m_title;
    OrvyText *m_note;
    OrvyText *m_notice;
    QPushButton *m_previous;
    QPushButton *m_next;
    QPushButton *m_end;
};

} // namespace orvy
