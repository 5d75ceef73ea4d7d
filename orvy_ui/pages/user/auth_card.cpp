/*
 * Draws the login and registration form from a View and reports what the user does as signals,
 * without signing anyone in itself. The constructor builds the widgets for both modes once;
 * setView() then fills, shows or hides them. Edits go out through the edited signals, and the
 * owner is expected to bring them back in the next View, because setView() overwrites the three
 * input fields each time.
 */
#include "pages/user/auth_card.h"
#include "pages/common/card_frame.h"

#include "pages/common/inset_panel.h"

#include "accessibility/text_accessible.h"
#include "core/i18n.h"
#include "core/palette.h"
#include "pages/common/labelled_field.h"
#include "theme/icons/orvy_icon.h"
#include "widgets/components/orvy_hint.h"
#include "widgets/components/orvy_text.h"
#include "widgets/controls/orvy_spinner.h"
#include "widgets/orvy_buttons.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

namespace orvy {

AuthCard::AuthCard(QWidget *parent)
    : QWidget(parent)
{
    auto *content = new QVBoxLayout;
    content->setSpacing(14);

    auto *titleRow = new QHBoxLayout;
    titleRow->setSpacing(12);
    m_title
        = new OrvyText(QString(), OrvyTextLook { 15, QFont::DemiBold, 0, 1.4, &OrvyColors::ink },
                       OrvyText::Mode::SingleLine, this);
    setAccessibleHeading(m_title, 2);
    titleRow->addWidget(m_title, 1, Qt::AlignVCenter);
    m_switch = orvyButton(OrvyButtonRole::Text, QString(), QString(), this);
    titleRow->addWidget(m_switch, 0, Qt::AlignVCenter);
    content->addLayout(titleRow);

    m_username = new LabelledField(T(QStringLiteral("user.username")), this);
    content->addWidget(m_username);
    m_password = new LabelledField(T(QStringLiteral("user.password")), this);
    m_password->edit()->setEchoMode(QLineEdit::Password);
    content->addWidget(m_password);

    // Question, refresh button and answer share one container, so a single setVisible() takes all
    // of them out in login mode. Its zero margins and spacing of 14 match the outer column, so the
    // fields stay evenly spaced.
    m_captchaRow = new QWidget(this);
    auto *captcha = new QVBoxLayout(m_captchaRow);
    captcha->setContentsMargins(0, 0, 0, 0);
    captcha->setSpacing(14);
    auto *questionRow = new QHBoxLayout;
    questionRow->setSpacing(8);
    // The framed box the captcha question sits in.
    auto *box = new InsetPanel(8, m_captchaRow);
    auto *boxRow = new QHBoxLayout(box);
    boxRow->setContentsMargins(12, 10, 12, 10);
    boxRow->setSpacing(10);
    boxRow->addWidget(new OrvyIconLabel(QStringLiteral("shield"), 18, &OrvyColors::accent, box), 0,
                      Qt::AlignVCenter);
    m_captchaText
        = new OrvyText(QString(), OrvyTextLook { 14, QFont::DemiBold, 0, 1.4, &OrvyColors::ink },
                       OrvyText::Mode::Wrap, box);
    boxRow->addWidget(m_captchaText, 1, Qt::AlignVCenter);
    questionRow->addWidget(box, 1);
    m_refresh = orvyIconButton(QStringLiteral("refresh"), T(QStringLiteral("user.refreshCaptcha")),
                               m_captchaRow);
    questionRow->addWidget(m_refresh, 0, Qt::AlignVCenter);
    captcha->addLayout(questionRow);
    m_answer = new LabelledField(T(QStringLiteral("user.captchaAnswer")), m_captchaRow);
    // Answers are whole numbers (possibly negative); the hint brings up a
    // numeric keyboard where there is one. The backend checks the answer.
    m_answer->edit()->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
    captcha->addWidget(m_answer);
    content->addWidget(m_captchaRow);

    m_submit = orvyButton(OrvyButtonRole::Filled, QString(), QString(), this);
    // The fixed height keeps the button from changing size when its words give way to the spinner.
    m_submit->setFixedHeight(kSubmitHeight);
    // A layout on the button itself centres the spinner inside it, where the text is otherwise
    // drawn.
    auto *submitRow = new QHBoxLayout(m_submit);
    submitRow->setContentsMargins(0, 0, 0, 0);
    m_spinner = new OrvySpinner(m_submit, 18, 2, &OrvyColors::onAccent);
    m_spinner->setAccessibleName(T(QStringLiteral("common.loading")));
    submitRow->addWidget(m_spinner, 0, Qt::AlignCenter);
    content->addWidget(m_submit);
    content->addWidget(new OrvyHint(T(QStringLiteral("user.noRecharge")), this));

    frameInCard(this, content, CardPadding::kSection);

    connect(m_switch, &QPushButton::clicked, this, &AuthCard::switchClicked);
    connect(m_refresh, &QPushButton::clicked, this, &AuthCard::refreshClicked);
    connect(m_submit, &QPushButton::clicked, this, &AuthCard::submitRequested);
    connect(m_password->edit(), &QLineEdit::returnPressed, this, &AuthCard::submitRequested);
    connect(m_answer->edit(), &QLineEdit::returnPressed, this, &AuthCard::submitRequested);
    // textChanged, unlike textEdited, also fires when the program changes the text, so setView()
    // can set off these signals as well. Setting the same text again does not fire it, which ends
    // the round trip when a receiver answers with a View holding that text.
    connect(m_username->edit(), &QLineEdit::textChanged, this, &AuthCard::usernameEdited);
    connect(m_password->edit(), &QLineEdit::textChanged, this, &AuthCard::passwordEdited);
    connect(m_answer->edit(), &QLineEdit::textChanged, this, &AuthCard::answerEdited);
    // The default View is an empty login form. Without this call the title and buttons would have
    // no words, and the captcha row and spinner would not be hidden.
    setView({});
}

// Applies the whole View, not a difference: a member left at its default clears or resets what was
// shown. A caller that wants to change only the submitting flag must still pass the current texts.
void AuthCard::setView(const View &view)
{
    const QString action
        = T(view.loginMode ? QStringLiteral("user.login") : QStringLiteral("user.register"));
    m_title->setText(action);
    m_switch->setText(T(view.loginMode ? QStringLiteral("user.switchToRegister")
                                       : QStringLiteral("user.switchToLogin")));
    // The name rule matters when choosing a name, so login mode passes an empty help text to
    // remove it.
    m_username->setHelp(view.loginMode ? QString() : T(QStringLiteral("user.usernameRule")));
    m_captchaRow->setVisible(!view.loginMode);
    m_captchaText->setText(view.captchaText);
    m_refresh->setEnabled(!view.captchaLoading);
    // Heard when the answer field takes the focus: the question it answers.
    m_answer->edit()->setAccessibleDescription(view.captchaText);

    // These writes replace what is in the fields, so a View older than the last keystroke would
    // undo it.
    m_username->setText(view.username);
    m_password->setText(view.password);
    m_answer->setText(view.captchaAnswer);

    // The spinner stands in for the words; readers keep hearing what it does.
    m_submit->setText(view.submitting ? QString() : action);
    m_submit->setAccessibleName(action);
    // A disabled button cannot hold the focus, and Qt would pass it on to a
    // control outside the card. While the request runs the card keeps it, and
    // a failure gives it back to the button.
    if (view.submitting && m_submit->hasFocus())
        setFocus(Qt::OtherFocusReason);
    // Stands between the two focus moves because the order matters: the focus must leave before
    // the button is disabled, and can return only after it is enabled, as Qt gives no focus to a
    // disabled widget.
    m_submit->setEnabled(!view.submitting);
    // hasFocus() is true for the card itself, not for a field inside it. If the user moved to the
    // password field while the request ran, the focus therefore stays there.
    if (!view.submitting && hasFocus())
        m_submit->setFocus(Qt::OtherFocusReason);
    m_spinner->setVisible(view.submitting);
}

} // namespace orvy
