#pragma once

#include "core/pages/custom_color_prompt.h"
#include "core/pages/theme_color.h"

#include <QPointer>
#include <QWidget>

class QPushButton;

namespace orvy {

class LabelledField;
class OrvyText;

// The body of the custom colour dialog: the "#RRGGBB" field with its error
// line, and the preview (a 44×44 square of the colour and its digits). It
// follows every edit.
class CustomColorForm : public QWidget
{
    Q_OBJECT
public:
    static constexpr int kPreviewSize = 44;

    explicit CustomColorForm(const QString &initialText, QWidget *parent = nullptr);

    // The action that confirms: enabled only while the value is valid.
    void setConfirmButton(QPushButton *confirm);

    CustomColorInput input() const;
    LabelledField *field() const { return m_field; }
    OrvyText *previewText() const { return m_previewText; }
    QWidget *previewSquare() const { return m_square; }

Q_SIGNALS:
    // Enter in the field with a valid value.
    void accepted();

private:
    void refresh();

    LabelledField *m_field;
    QWidget *m_square;
    OrvyText *m_previewText;
    QPointer<QPushButton> m_confirm;
};

// Asks with the theme's in-window dialog over the page's window. A page that
// closes while it asks takes the dialog with it, which answers nothing.
class DialogColorPrompt final : public CustomColorPrompt
{
public:
    explicit DialogColorPrompt(QWidget *over);

    QCoro::Task<std::optional<QString>> ask(QString initialText) override;

private:
    QPointer<QWidget> m_over;
};

} // namespace orvy
