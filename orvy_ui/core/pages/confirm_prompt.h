#pragma once

#include <QString>

#include <qcoro/qcorotask.h>

namespace orvy {

// Asks the user a yes-or-no question. A page state asks through this so that it
// decides what is asked (and whether anything happens) without knowing how the
// question is drawn; the view supplies a dialog, a test answers by itself.
class ConfirmPrompt
{
public:
    struct Question
    {
        QString title;
        QString text;
        QString cancelText;
        QString confirmText;
        // The confirming answer destroys something (deletes a model, removes
        // a source): its button wears the danger colour.
        bool destructive = false;
    };

    virtual ~ConfirmPrompt() = default;
    // True only when the user chose the confirming answer; cancelling or
    // dismissing the question gives false. The prompt may be destroyed while
    // the answer is pending, so the returned task must not rely on it.
    virtual QCoro::Task<bool> ask(Question question) = 0;
};

} // namespace orvy
