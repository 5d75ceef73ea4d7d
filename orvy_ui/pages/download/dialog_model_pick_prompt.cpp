/*
 * Asks the user to choose among a list of models and hands back the ids of the ticked ones. The
 * public class only remembers which widget to open over; a coroutine builds the dialog, opens it
 * and waits for its result. The answer is empty when there is nothing to open over or the dialog
 * ends without confirmation, and otherwise a list of ids.
 */
#include "pages/download/dialog_model_pick_prompt.h"

#include "widgets/controls/orvy_dialog.h"

#include <QCheckBox>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

#include <algorithm>

namespace orvy {

namespace {

// The dialog result that means yes. Any other result counts as a refusal, so it must differ from
// OrvyDialog::kDismissed.
constexpr int kConfirmed = 1;
// A long library scrolls inside the dialog rather than pushing its actions
// off the window.
constexpr int kListHeight = 260;

// Owns everything it needs, so the prompt may go while the dialog is open.
QCoro::Task<std::optional<QStringList>> askForModels(QPointer<QWidget> over,
                                                     ModelPickPrompt::Question question)
{
    if (!over)
        co_return std::nullopt;
    auto *dialog = new OrvyDialog(over, question.title);
    dialog->setObjectName(QString::fromLatin1(DialogModelPickPrompt::kObjectName));
    dialog->setText(question.text);

    auto *list = new QWidget;
    auto *column = new QVBoxLayout(list);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    QList<QCheckBox *> boxes;
    for (const ModelPickPrompt::Choice &choice : std::as_const(question.choices)) {
        auto *box = new QCheckBox(choice.name + QStringLiteral("  ·  ") + choice.detail);
        // The object name carries the model's id, which is read back from the ticked boxes at the
        // end.
        box->setObjectName(choice.id);
        box->setChecked(true);
        column->addWidget(box);
        boxes.append(box);
    }
    column->addStretch(1);
    auto *scroll = new QScrollArea;
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setWidget(list);
    // Measured once all boxes are in the column: a hint of 100 gives a limit of 104, while 400 is
    // held at 260 and scrolls.
    scroll->setMaximumHeight(qMin(kListHeight, list->sizeHint().height() + 4));
    scroll->viewport()->setAutoFillBackground(false);
    dialog->body()->addWidget(scroll);

    dialog->addAction(OrvyButtonRole::Text, question.cancelText, OrvyDialog::kDismissed);
    QPushButton *confirm
        = dialog->addAction(OrvyButtonRole::Filled, question.confirmText, kConfirmed);
    for (QCheckBox *box : std::as_const(boxes)) {
        // Each toggle looks at all the boxes again, so unticking the last one disables the button
        // and ticking any one enables it.
        QObject::connect(box, &QCheckBox::toggled, confirm, [confirm, boxes] {
            confirm->setEnabled(std::any_of(boxes.begin(), boxes.end(),
                                            [](QCheckBox *b) { return b->isChecked(); }));
        });
    }
    dialog->open();
    // The dialog deletes itself once closed; the answer is read before.
    QStringList picked;
    QObject::connect(dialog, &OrvyDialog::finished, dialog, [&picked, boxes](int result) {
        if (result != kConfirmed)
            return;
        // Ids are gathered in the order of the question's choices, not the order of ticking.
        for (QCheckBox *box : boxes) {
            if (box->isChecked())
                picked.append(box->objectName());
        }
    });
    auto waiting = dialog->result();
    const int result = co_await waiting;
    if (result != kConfirmed)
        co_return std::nullopt;
    co_return picked;
}

} // namespace

DialogModelPickPrompt::DialogModelPickPrompt(QWidget *over)
    : m_over(over)
{
}

QCoro::Task<std::optional<QStringList>> DialogModelPickPrompt::pick(Question question)
{
    // Not a coroutine itself: the guarded pointer and the question are passed by value, so the
    // coroutine uses nothing of this object.
    return askForModels(m_over, std::move(question));
}

} // namespace orvy
