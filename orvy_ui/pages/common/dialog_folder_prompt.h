#pragma once

#include "core/pages/source_prompts.h"

#include <QPointer>
#include <QWidget>

namespace orvy {

// Asks a page state for a folder with the system's folder dialog, modal to
// the page's window. A page that closes while it asks takes the dialog with
// it, which answers nothing.
class DialogFolderPrompt final : public FolderPrompt
{
public:
    explicit DialogFolderPrompt(QWidget *over);

    QCoro::Task<std::optional<QString>> chooseFolder(QString title) override;

private:
    QPointer<QWidget> m_over;
};

} // namespace orvy
