#include "pages/common/teacher_pin_dialog.h"

#include "core/i18n.h"
#include "pages/common/labelled_field.h"
#include "widgets/controls/orvy_dialog.h"

#include <qcoro/qcorosignal.h>

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>

namespace orvy {

namespace {

constexpr int kUnlocked = 1;
const char *const kPinDialogName = "teacherPinDialog";

QCoro::Task<bool> answerNo()
{
    co_return false;
}

// Tries PINs until one opens the lock or the teacher gives up. A free
// coroutine: the prompt that started it may go while the dialog is open.
QCoro::Task<bool> runDialog(QPointer<QWidget> over, QString reason, TeacherPinPrompt::Check check)
{
    if (!over)
        co_return false;
    auto *dialog = new OrvyDialog(over, T(QStringLiteral("teacher.promptTitle")));
    dialog->setObjectName(QString::fromLatin1(kPinDialogName));
    dialog->setText(reason);
    // Before the actions, so the field takes the focus when the dialog opens.
    auto *form = new TeacherPinForm(dialog->card());
    dialog->body()->addWidget(form);
    dialog->addAction(OrvyButtonRole::Text, T(QStringLiteral("common.cancel")),
                      OrvyDialog::kDismissed);
    // The unlock button tries the PIN rather than closing the dialog.
    QPushButton *unlock
        = dialog->addButton(OrvyButtonRole::Filled, T(QStringLiteral("teacher.unlock")));
    QObject::connect(unlock, &QPushButton::clicked, form, &TeacherPinForm::submitted);
    QObject::connect(form, &TeacherPinForm::submitted, form,
                     [form] { Q_EMIT form->moved(TeacherPinForm::kSubmitted); });
    QObject::connect(dialog, &OrvyDialog::finished, form,
                     [form](int result) { Q_EMIT form->moved(result); });

    const QPointer<OrvyDialog> watched(dialog);
    const QPointer<TeacherPinForm> watchedForm(form);
    const QPointer<QPushButton> watchedUnlock(unlock);
    dialog->open();
    while (true) {
        const int how = co_await qCoro(form, &TeacherPinForm::moved);
        if (how != TeacherPinForm::kSubmitted || !watched || watched->isDone())
            co_return how == kUnlocked;
        const QString pin = form->pin();
        if (pin.isEmpty()) {
            form->setError(T(QStringLiteral("teacher.emptyPin")));
            continue;
        }
        // One try at a time: the backend makes a wrong one wait.
        unlock->setEnabled(false);
        auto trying = check(pin);
        const std::optional<QString> failure = co_await trying;
        if (!watched || !watchedForm || watched->isDone())
            co_return !failure;
        if (watchedUnlock)
            watchedUnlock->setEnabled(true);
        if (!failure) {
            watched->done(kUnlocked);
            co_return true;
        }
        form->setError(*failure);
        form->field()->edit()->clear();
        form->field()->edit()->setFocus(Qt::OtherFocusReason);
    }
}

} // namespace

TeacherPinForm::TeacherPinForm(QWidget *parent)
    : QWidget(parent)
{
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    m_field = new LabelledField(T(QStringLiteral("teacher.title")), this);
    QLineEdit *edit = m_field->edit();
    edit->setEchoMode(QLineEdit::Password);
    edit->setMaxLength(kMaxDigits);
    edit->setInputMethodHints(Qt::ImhDigitsOnly | Qt::ImhSensitiveData | Qt::ImhNoPredictiveText);
    edit->setValidator(new QRegularExpressionValidator(
        QRegularExpression(QStringLiteral("[0-9]{0,%1}").arg(kMaxDigits)), edit));
    column->addWidget(m_field);
    connect(edit, &QLineEdit::returnPressed, this, &TeacherPinForm::submitted);
    // A new attempt clears the old complaint.
    connect(edit, &QLineEdit::textEdited, this, [this] { setError(QString()); });
}

QString TeacherPinForm::pin() const
{
    return m_field->edit()->text();
}

void TeacherPinForm::setError(const QString &error)
{
    m_field->setError(error);
}

DialogPinPrompt::DialogPinPrompt(QWidget *over)
    : m_over(over)
{
}

QCoro::Task<bool> DialogPinPrompt::ask(QString reason, Check check)
{
    // The window in front is where the teacher is looking: the presenter's
    // while a lesson is shown, else the launcher's.
    QPointer<QWidget> over = QApplication::activeWindow();
    if (!over)
        over = m_over ? m_over->window() : nullptr;
    if (!over)
        return answerNo();
    return runDialog(over, std::move(reason), std::move(check));
}

OrvyDialog *DialogPinPrompt::openDialog()
{
    for (QWidget *top : QApplication::topLevelWidgets()) {
        for (auto *dialog : top->findChildren<OrvyDialog *>(QString::fromLatin1(kPinDialogName))) {
            if (dialog->isVisible() && !dialog->isDone())
                return dialog;
        }
    }
    return nullptr;
}

} // namespace orvy
