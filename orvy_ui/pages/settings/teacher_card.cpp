/*
 * Lets a PIN be set, changed, removed or locked again from a settings card, with TeacherPinState
 * holding the facts. The set button and Enter go through submit(), which hands over both fields
 * and deals with the answer when it comes; remove and lock go straight to the state. On changed(),
 * drawPinState() works out labels, visibility and enabled buttons afresh from the state, so the
 * card keeps no flags that could drift from it.
 */
#include "pages/settings/teacher_card.h"

#include "core/i18n.h"
#include "core/pages/teacher_pin_state.h"
#include "core/palette.h"
#include "pages/common/labelled_field.h"
#include "pages/common/teacher_pin_dialog.h"
#include "widgets/components/orvy_text.h"
#include "widgets/controls/orvy_wrap_layout.h"
#include "widgets/orvy_buttons.h"

#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>

namespace orvy {

namespace {

LabelledField *pinField(const QString &label, QWidget *parent)
{
    auto *field = new LabelledField(label, parent);
    QLineEdit *edit = field->edit();
    edit->setEchoMode(QLineEdit::Password);
    edit->setMaxLength(TeacherPinForm::kMaxDigits);
    edit->setInputMethodHints(Qt::ImhDigitsOnly | Qt::ImhSensitiveData | Qt::ImhNoPredictiveText);
    // The input hints only advise an on-screen keyboard; the validator is what refuses other
    // characters. Its lower bound of 0 lets the field be emptied and also lets Enter through at
    // any length, because QLineEdit holds returnPressed back while its text is not acceptable. A
    // limit of 8, for example, would give [0-9]{0,8}. The line edit owns the validator.
    edit->setValidator(new QRegularExpressionValidator(
        QRegularExpression(QStringLiteral("[0-9]{0,%1}").arg(TeacherPinForm::kMaxDigits)), edit));
    return field;
}

} // namespace

TeacherCard::TeacherCard(SettingsState *state, ShellController *controller, QWidget *parent)
    : SettingsCard(state, T(QStringLiteral("teacher.title")), parent)
    , m_pinState(new TeacherPinState(controller, this))
{
    m_status = new OrvyText(QString(), { 13, QFont::Normal, 0, 1.5, &OrvyColors::muted },
                            OrvyText::Mode::Wrap, this);
    lines()->addWidget(m_status);
    m_newPin = pinField(T(QStringLiteral("teacher.newPin")), this);
    m_currentPin = pinField(T(QStringLiteral("teacher.currentPin")), this);
    lines()->addWidget(m_newPin);
    lines()->addWidget(m_currentPin);

    auto *buttons = new QWidget(this);
    auto *wrap = new OrvyWrapLayout(buttons, 12, 12);
    wrap->setContentsMargins(0, 0, 0, 0);
    m_set = orvyButton(OrvyButtonRole::Filled, T(QStringLiteral("teacher.set")),
                       QStringLiteral("lock"));
    m_remove = orvyButton(OrvyButtonRole::Outlined, T(QStringLiteral("teacher.remove")),
                          QStringLiteral("delete_outline"));
    m_lock = orvyButton(OrvyButtonRole::Text, T(QStringLiteral("teacher.lockNow")));
    wrap->addWidget(m_set);
    wrap->addWidget(m_remove);
    wrap->addWidget(m_lock);
    lines()->addWidget(buttons);
    m_notice = new OrvyText(QString(), { 13, QFont::Medium, 0, 1.5, &OrvyColors::ok },
                            OrvyText::Mode::Wrap, this);
    lines()->addWidget(m_notice);

    connect(m_set, &QPushButton::clicked, this, &TeacherCard::submit);
    connect(m_newPin->edit(), &QLineEdit::returnPressed, this, &TeacherCard::submit);
    connect(m_currentPin->edit(), &QLineEdit::returnPressed, this, &TeacherCard::submit);
    connect(m_remove, &QPushButton::clicked, m_pinState, &TeacherPinState::removePin);
    connect(m_lock, &QPushButton::clicked, m_pinState, &TeacherPinState::lockNow);
    // Connected before open(), so a change reported from inside that call is drawn too. The direct
    // draw afterwards gives the card its first look even if no signal has come yet, and it needs
    // the widgets above to exist.
    connect(m_pinState, &TeacherPinState::changed, this, &TeacherCard::drawPinState);
    m_pinState->open();
    drawPinState();
}

void TeacherCard::submit()
{
    const QString pin = m_newPin->edit()->text();
    const QString current = m_currentPin->edit()->text();
    // The fields are emptied once the PIN is in force: digits left in a
    // field on a classroom screen are digits someone can read. The card is
    // the context: the answer is dropped when the card has gone meanwhile.
    auto clearWhenSaved = [this](bool saved) {
        // After a refusal the digits stay, so the user can correct them instead of typing both
        // again.
        if (saved) {
            m_newPin->edit()->clear();
            m_currentPin->edit()->clear();
        }
    };
    QCoro::connect(m_pinState->setPin(pin, current), this, clearWhenSaved);
}

void TeacherCard::redraw()
{
    drawPinState();
}

// Safe to repeat at any time: it reads the state and writes widgets, and leaves the typed digits
// alone.
void TeacherCard::drawPinState()
{
    // The status is an optional. While it is empty the set button stays disabled, since it is not
    // yet known whether this would be a first PIN or a change.
    const bool known = m_pinState->status().has_value();
    const bool set = m_pinState->pinSet();
    m_status->setText(m_pinState->statusText());
    m_currentPin->setVisible(set);
    m_set->setText(T(set ? QStringLiteral("teacher.change") : QStringLiteral("teacher.set")));
    m_set->setEnabled(known && !m_pinState->busy());
    m_remove->setVisible(set);
    m_remove->setEnabled(!m_pinState->busy());
    m_lock->setVisible(m_pinState->unlockedHere());
    // Without an error an empty string goes in, which replaces the message of an earlier attempt.
    m_newPin->setError(m_pinState->fieldError().value_or(QString()));
    const auto &notice = m_pinState->notice();
    // Success and failure share this one line, so the colour is chosen on each draw; otherwise a
    // success after a failure would stay in the danger colour.
    m_notice->setColour(m_pinState->noticeIsFailure() ? OrvyColorRef(&OrvyColors::danger)
                                                      : OrvyColorRef(&OrvyColors::ok));
    m_notice->setText(notice.value_or(QString()));
    // A missing notice and an empty one both hide the line, so no blank row is left in the card.
    m_notice->setVisible(notice && !notice->isEmpty());
}

} // namespace orvy
