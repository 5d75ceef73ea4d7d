#pragma once

#include "core/pages/lesson_editor_state.h"

#include <QList>
#include <QWidget>

class QComboBox;
class QPushButton;
class QVBoxLayout;

namespace orvy {

class LabelledField;
class OrvyPageHeader;
class OrvyText;
class PageScrollArea;
class StepEditorRow;

// Making or changing one lesson: its title, its steps in order (each with
// its note, moved up or down, or removed), a picker that adds a model or the
// courseware as the next step, and Save or Cancel. It owns its state.
class LessonEditor : public QWidget
{
    Q_OBJECT
public:
    LessonEditor(ShellController *controller, const LessonInfo &lesson, QWidget *parent = nullptr);

    LessonEditorState *state() const { return m_state; }
    LabelledField *titleField() const { return m_title; }
    QComboBox *picker() const { return m_picker; }
    QPushButton *addButton() const { return m_add; }
    QPushButton *saveButton() const { return m_save; }
    QPushButton *cancelButton() const { return m_cancel; }
    OrvyText *errorText() const { return m_error; }
    OrvyText *emptyText() const { return m_empty; }
    const QList<StepEditorRow *> &stepRows() const { return m_rows; }

private:
    void redraw();
    void rebuildSteps();
    void rebuildPicker();

    LessonEditorState *m_state;
    PageScrollArea *m_scroll;
    OrvyPageHeader *m_header;
    LabelledField *m_title;
    OrvyText *m_stepsTitle;
    OrvyText *m_empty;
    QVBoxLayout *m_stepsColumn;
    QList<StepEditorRow *> m_rows;
    QComboBox *m_picker;
    QPushButton *m_add;
    OrvyText *m_error;
    QPushButton *m_save;
    QPushButton *m_cancel;
    // What the step rows and the picker were built from.
    QStringList m_drawnSteps;
    QList<LessonEditorState::Choice> m_drawnChoices;
};

} // namespace orvy
