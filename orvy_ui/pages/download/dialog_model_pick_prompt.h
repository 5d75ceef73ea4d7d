#pragma once

#include "core/pages/source_prompts.h"

#include <QPointer>
#include <QWidget>

namespace orvy {

// Asks which models to copy with the theme's in-window dialog: one check box
// per model, all ticked at first, and the confirming action only while at
// least one is ticked. A page that closes while it asks takes the dialog with
// it, which answers nothing.
class DialogModelPickPrompt final : public ModelPickPrompt
{
public:
    static constexpr const char *kObjectName = "modelPickPrompt";

    explicit DialogModelPickPrompt(QWidget *over);

    QCoro::Task<std::optional<QStringList>> pick(Question question) override;

private:
    QPointer<QWidget> m_over;
};

} // namespace orvy
