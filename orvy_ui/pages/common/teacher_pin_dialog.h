#pragma once

#include "core/teacher_gate.h"

#include <QPointer>
#include <QWidget>

class QPushButton;

namespace orvy {

class LabelledField;
class OrvyDialog;

// The body of the PIN dialog: one labelled field for the digits, shown as
// dots, with its error line. Enter in it submits.
class TeacherPinForm : public QWidget
{
    Q_OBJECT
public:
    static constexpr int kMaxDigits = 12;

    explicit TeacherPinForm(QWidget *parent = nullptr);

    LabelledField *field() const { return m_field; }
    QString pin() const;
    void setError(const QString &error);

Q_SIGNALS:
    void submitted();
    // The dialog moved on: the PIN was submitted (kSubmitted) or the dialog
    // closed with its result. One signal, so the asking loop waits for either.
    void moved(int how);

public:
    static constexpr int kSubmitted = -1;

private:
    LabelledField *m_field;
};

// Asks for the teacher's PIN with the theme's in-window dialog over the
// window in front (the presenter's, when it is): "Unlock" and Enter try the
// PIN; a wrong one is said under the field and the dialog stays open; Cancel
// and Escape give up.
class DialogPinPrompt final : public TeacherPinPrompt
{
public:
    // `over` is the window asked over when no window of the program is active.
    explicit DialogPinPrompt(QWidget *over);

    QCoro::Task<bool> ask(QString reason, Check check) override;

    // The PIN dialog open now, if any (for tests and the accessibility check).
    static OrvyDialog *openDialog();

private:
    QPointer<QWidget> m_over;
};

} // namespace orvy
