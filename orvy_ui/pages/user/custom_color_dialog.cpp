/*
 * Asks for a colour in a dialog and hands back what the form holds if the user confirms, or
 * nothing otherwise. DialogColorPrompt::ask() passes over to a coroutine that builds the dialog
 * around a CustomColorForm, suspends until it closes and then reads the form. The form stores no
 * parsed value: input() parses the field's text anew on every call, and refresh() brings the error
 * line, the digits, the square and the confirm button into step after an edit.
 */
#include "pages/user/custom_color_dialog.h"

#include "core/i18n.h"
#include "core/palette.h"
#include "core/while_alive.h"
#include "pages/common/labelled_field.h"
#include "widgets/components/orvy_text.h"
#include "widgets/controls/orvy_dialog.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

namespace orvy {

namespace {

// The code that both the confirm button and Enter in the field close the dialog with; any other
// code counts as a cancel.
constexpr int kConfirmed = 1;

// The preview square: the entered colour when it is valid, else `surface`.
class PreviewSquare : public QWidget
{
public:
    explicit PreviewSquare(const CustomColorForm *form, QWidget *parent)
        : QWidget(parent)
        , m_form(form)
    {
        setFixedSize(CustomColorForm::kPreviewSize, CustomColorForm::kPreviewSize);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(QPen(OrvyColors::line(), 1));
        painter.setBrush(m_form->input().colour().value_or(OrvyColors::surface()));
        // A 1 wide pen straddles its path, so the inset of 0.5 keeps the line inside the widget:
        // at 44 wide the path runs from 0.5 to 43.5 and the stroke covers 0 to 44.
        painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 8, 8);
    }

private:
    // Borrowed. The form creates the square as its own child, so the pointer stays good for as
    // long as the square can paint.
    const CustomColorForm *m_form;
};

// A task that is already answered, for ask(), which is a plain function and must return a task
// even when it opens no dialog.
QCoro::Task<std::optional<QString>> nothing()
{
    co_return std::nullopt;
}

// A free coroutine: everything it needs is in its own frame, so the prompt
// that started it may go while the dialog is open.
QCoro::Task<std::optional<QString>> runDialog(QPointer<QWidget> over, QString initialText)
{
    if (!over)
        co_return std::nullopt;
    auto *dialog = new OrvyDialog(over, T(QStringLiteral("user.customColor")));
    dialog->setText(TCount(QStringLiteral("user.customColorCost"), ThemeColor::kCustomCost));
    // Made before the actions, so the field comes first in the card's Tab
    // order and takes the focus when the dialog opens.
    auto *form = new CustomColorForm(initialText, dialog->card());
    dialog->body()->addWidget(form);
    dialog->addAction(OrvyButtonRole::Text, T(QStringLiteral("common.cancel")),
                      OrvyDialog::kDismissed);
    form->setConfirmButton(dialog->addAction(OrvyButtonRole::Filled,
                                             T(QStringLiteral("user.confirmBuy")), kConfirmed));
    // Enter closes with the same code as the button. The form emits accepted() only for a valid
    // value and disables the button otherwise, so neither route confirms an invalid one.
    QObject::connect(form, &CustomColorForm::accepted, dialog,
                     [dialog] { dialog->done(kConfirmed); });
    dialog->open();
    // The dialog goes later in this turn of the event loop; the form with it.
    auto answer = whileAlive(form, dialog->result());
    const std::optional<int> result = co_await answer;
    // No result means that the form went away before an answer came, so this test has to stand
    // before the form is read below.
    if (!result || *result != kConfirmed)
        co_return std::nullopt;
    co_return form->input().result();
}

} // namespace

CustomColorForm::CustomColorForm(const QString &initialText, QWidget *parent)
    : QWidget(parent)
{
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(14);
    m_field = new LabelledField(QStringLiteral("#RRGGBB"), this);
    m_field->setText(initialText);
    column->addWidget(m_field);

    auto *preview = new QHBoxLayout;
    preview->setSpacing(12);
    m_square = new PreviewSquare(this, this);
    preview->addWidget(m_square, 0, Qt::AlignVCenter);
    m_previewText
        = new OrvyText(QString(), OrvyTextLook { 15, QFont::DemiBold, 0.4, 1.4, &OrvyColors::ink },
                       OrvyText::Mode::SingleLine, this);
    preview->addWidget(m_previewText, 1, Qt::AlignVCenter);
    column->addLayout(preview);

    // Connected once the square and the preview text exist, because refresh() uses both. The
    // initial text was set before this, so the constructor ends with a refresh() of its own.
    connect(m_field->edit(), &QLineEdit::textChanged, this, &CustomColorForm::refresh);
    connect(m_field->edit(), &QLineEdit::returnPressed, this, [this] {
        if (input().isValid())
            Q_EMIT accepted();
    });
    refresh();
}

void CustomColorForm::setConfirmButton(QPushButton *confirm)
{
    // Null until this call, and refresh() allows for that. The refresh here gives the button its
    // right state before the first edit.
    m_confirm = confirm;
    refresh();
}

CustomColorInput CustomColorForm::input() const
{
    return CustomColorInput(m_field->edit()->text());
}

void CustomColorForm::refresh()
{
    const CustomColorInput value = input();
    m_field->setError(value.showsError() ? T(QStringLiteral("user.hexInvalid")) : QString());
    // The clean value carries no "#", so it is added here: ff8800 is shown as #FF8800.
    m_previewText->setText(value.isValid() ? QLatin1Char('#') + value.cleanValue().toUpper()
                                           : QStringLiteral("—"));
    m_square->update();
    if (m_confirm)
        m_confirm->setEnabled(value.isValid());
}

DialogColorPrompt::DialogColorPrompt(QWidget *over)
    : m_over(over)
{
}

QCoro::Task<std::optional<QString>> DialogColorPrompt::ask(QString initialText)
{
    // The QPointer turns null once the widget is destroyed; asking after that answers nothing at
    // once.
    if (!m_over)
        return nothing();
    return runDialog(m_over, std::move(initialText));
}

} // namespace orvy
