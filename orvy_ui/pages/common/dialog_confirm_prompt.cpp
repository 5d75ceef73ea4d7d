#include "pages/common/dialog_confirm_prompt.h"

#include "widgets/controls/orvy_dialog.h"

namespace orvy {

namespace {

QCoro::Task<bool> answerNo()
{
    co_return false;
}

} // namespace

DialogConfirmPrompt::DialogConfirmPrompt(QWidget *over)
    : m_over(over)
{
}

QCoro::Task<bool> DialogConfirmPrompt::ask(Question question)
{
    // Not a coroutine itself: the dialog's task owns everything it needs, so
    // this prompt may go while the question is open.
    if (!m_over)
        return answerNo();
    return OrvyDialog::confirm(m_over, question.title, question.text, question.cancelText,
                               question.confirmText, question.destructive);
}

} // namespace orvy
