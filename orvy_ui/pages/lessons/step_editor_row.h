#pragma once

#include <QWidget>

class QPlainTextEdit;
class QPushButton;

namespace orvy {

class OrvyText;

// One step in the lesson editor: its number and name, the teacher's note,
// and moving it up, down or out of the lesson.
class StepEditorRow : public QWidget
{
    Q_OBJECT
public:
    StepEditorRow(int index, const QString &name, const QString &note, bool first, bool last,
                  QWidget *parent = nullptr);

    OrvyText *nameText() const { return m_name; }
    QPlainTextEdit *noteEdit() const { return m_note; }
    QPushButton *upButton() const { return m_up; }
    QPushButton *downButton() const { return m_down; }
    QPushButton *removeButton() const { return m_remove; }

Q_SIGNALS:
    void noteEdited(int index, const QString &note);
    void upClicked(int index);
    void downClicked(int index);
    void removeClicked(int index);

private:
    OrvyText *m_name;
    QPlainTextEdit *m_note;
    QPushButton *m_up;
    QPushButton *m_down;
    QPushButton *m_remove;
};

} // namespace orvy
