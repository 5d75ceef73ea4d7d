#pragma once

#include "core/pages/confirm_prompt.h"

#include <QPointer>
#include <QWidget>

namespace orvy {

// Asks a page state's questions with the theme's in-window dialog over the
// page's window. A page that closes while it asks takes the dialog with it,
// which answers no.
class DialogConfirmPrompt final : public ConfirmPrompt
{
public:
    explicit DialogConfirmPrompt(QWidget *over);

    QCoro::Task<bool> ask(Question question) override;

private:
    QPointer<QWidget> m_over;
};

} // namespace orvy
