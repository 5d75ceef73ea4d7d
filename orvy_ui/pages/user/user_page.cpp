/*
 * Ties the page's state to its cards in a loop. Clicks and edits go from the cards straight to the
 * account, pastime and theme colour parts of m_state, and its changed() signal runs redraw(),
 * which writes the whole state back to the cards without working out what differs. The constructor
 * keeps to an order: state, widgets, connections, a first redraw() and then open().
 */
#include "pages/user/user_page.h"

#include "accessibility/announce.h"
#include "core/i18n.h"
#include "core/palette.h"
#include "pages/common/page_scroll_area.h"
#include "pages/user/auth_card.h"
#include "pages/user/custom_color_dialog.h"
#include "pages/user/fortune_card.h"
#include "pages/user/pick_card.h"
#include "pages/user/theme_card.h"
#include "pages/user/user_header_card.h"
#include "widgets/components/orvy_text.h"
#include "widgets/controls/orvy_spinner.h"
#include "widgets/controls/orvy_toast.h"

#include <QApplication>
#include <QPainter>
#include <QStackedLayout>
#include <QVBoxLayout>

namespace orvy {

namespace {

constexpr int kCardGap = 16;

} // namespace

UserPage::UserPage(ShellController *controller, QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("userPage"));
    // The state owns the prompt, and the page owns the state as its child. The prompt is given
    // this page as the widget to open its dialog over.
    m_state = new UserState(controller, std::make_unique<DialogColorPrompt>(this), this);

    // Shows one of two widgets at a time, the loading view or the scrolling cards; redraw() picks
    // which.
    m_stack = new QStackedLayout(this);
    m_stack->setContentsMargins(0, 0, 0, 0);

    // While the user loads, only a centred spinner on the page background.
    m_loading = new QWidget(this);
    auto *centre = new QVBoxLayout(m_loading);
    m_spinner = new OrvySpinner(m_loading);
    m_spinner->setAccessibleName(T(QStringLiteral("common.loading")));
    centre->addWidget(m_spinner, 0, Qt::AlignCenter);
    m_stack->addWidget(m_loading);

    m_scroll = new PageScrollArea(this);
    m_scroll->setAccessibleName(T(QStringLiteral("nav.user")));
    QVBoxLayout *column = m_scroll->column();
    column->setSpacing(kCardGap);
    m_header = new UserHeaderCard;
    column->addWidget(m_header);
    m_auth = new AuthCard;
    column->addWidget(m_auth);
    m_fortune = new FortuneCard;
    column->addWidget(m_fortune);
    m_pick = new PickCard;
    column->addWidget(m_pick);
    m_theme = new ThemeCard;
    column->addWidget(m_theme);
    m_loadError
        = new OrvyText(QString(), OrvyTextLook { 13, QFont::Normal, 0, 1.6, &OrvyColors::danger });
    m_loadError->setSelectable(true);
    m_loadError->hide();
    announceWhenShown(m_loadError);
    column->addWidget(m_loadError);
    // Takes the spare height, so that on a tall window the cards stay at the top instead of
    // spreading out.
    column->addStretch(1);
    m_stack->addWidget(m_scroll);

    // The state's parts are the receivers themselves, so the page needs no slots that merely
    // forward. Qt drops a connection when either end is destroyed.
    AccountState *account = &m_state->account();
    connect(m_header, &UserHeaderCard::logoutClicked, account, &AccountState::logout);
    connect(m_header, &UserHeaderCard::signinClicked, account, &AccountState::signin);
    connect(m_auth, &AuthCard::switchClicked, account, &AccountState::switchMode);
    connect(m_auth, &AuthCard::refreshClicked, account, &AccountState::refreshCaptcha);
    connect(m_auth, &AuthCard::submitRequested, account, &AccountState::submit);
    connect(m_auth, &AuthCard::usernameEdited, account, &AccountState::setUsernameInput);
    connect(m_auth, &AuthCard::passwordEdited, account, &AccountState::setPasswordInput);
    connect(m_auth, &AuthCard::answerEdited, account, &AccountState::setCaptchaAnswerInput);
    PastimeState *pastimes = &m_state->pastimes();
    connect(m_fortune, &FortuneCard::rollClicked, pastimes, &PastimeState::rollFortune);
    connect(m_pick, &PickCard::pickClicked, pastimes, &PastimeState::pickRandom);
    connect(m_pick, &PickCard::optionAEdited, pastimes, &PastimeState::setOptionAInput);
    connect(m_pick, &PickCard::optionBEdited, pastimes, &PastimeState::setOptionBInput);
    ThemeColorState *colours = &m_state->themeColors();
    connect(m_theme, &ThemeCard::presetClicked, colours, &ThemeColorState::changeTheme);
    connect(m_theme, &ThemeCard::customClicked, colours, &ThemeColorState::pickCustomColor);

    // Connected before open(), so that a change it reports is drawn. The redraw() in between gives
    // the cards their content first.
    connect(m_state, &UserState::changed, this, &UserPage::redraw);
    connect(m_state, &UserState::toastRequested, this, &UserPage::showToast);
    redraw();
    m_state->open();
}

// Nothing is freed by hand: the state and the widgets belong to the page through Qt's parent and
// child ownership.
UserPage::~UserPage() = default;

void UserPage::redraw()
{
    const AccountState &state = m_state->account();
    const PastimeState &pastimes = m_state->pastimes();
    // The cards are still filled below while the spinner is showing, so they are up to date when
    // the scroll area returns.
    m_stack->setCurrentWidget(state.loading() ? m_loading : static_cast<QWidget *>(m_scroll));

    // Comes before the focus is moved below, so the heading already carries the new user's name
    // when it receives it.
    m_header->setUser(state.user());

    // Signing in hides the auth card. Left to itself, Qt would hand the card's
    // focus to the next control in the chain (the logout or the roll button),
    // where the user's next Enter would act; the page's heading takes it.
    QWidget *focused = QApplication::focusWidget();
    // Must be worked out before the next line, because hiding a widget that holds the focus makes
    // Qt move it at once. The test for visibility means that a card already out of sight, as
    // during loading, does not claim the focus.
    const bool authHeldFocus = m_auth->isVisible() && focused && m_auth->isAncestorOf(focused);
    m_auth->setVisible(!state.signedIn());
    // If the focus was elsewhere, or the card stays because nobody is signed in, the focus is left
    // alone.
    if (authHeldFocus && state.signedIn())
        m_header->nameText()->setFocus(Qt::OtherFocusReason);
    // The typed texts are part of this view as well: they reached the state through the edit
    // signals and come back from there, so the state holds the value that counts.
    AuthCard::View auth;
    auth.loginMode = state.loginMode();
    auth.captchaText = state.captchaText();
    auth.captchaLoading = state.captchaLoading();
    auth.submitting = state.submitting();
    auth.username = state.usernameInput();
    auth.password = state.passwordInput();
    auth.captchaAnswer = state.captchaAnswerInput();
    m_auth->setView(auth);

    m_fortune->setFortune(pastimes.fortune(), pastimes.rolling());
    m_pick->setView(pastimes.optionAInput(), pastimes.optionBInput(), pastimes.pickResult());
    // The seconds are passed for a signed-in user even when they are 0; the card treats that like
    // no value and hides its hint.
    m_theme->setView(m_state->themeColors().themeRules(),
                     state.user() ? std::optional<int>(state.user()->refundSeconds) : std::nullopt);

    // The text is set before the line is shown, so an earlier error does not reappear. Visibility
    // follows the presence of an error, even one with an empty text.
    m_loadError->setText(state.loadError().value_or(QString()));
    m_loadError->setVisible(state.loadError().has_value());
}

void UserPage::showToast(const QString &text, OrvyOutcome outcome)
{
    OrvyToast::showText(this, text, OrvyToast::kDefaultDurationMs, outcome);
}

void UserPage::paintEvent(QPaintEvent *)
{
    // The page paints its own background, which lies behind both the spinner and the cards. The
    // painter is a temporary, so painting ends with this statement.
    QPainter(this).fillRect(rect(), OrvyColors::appBg());
}

} // namespace orvy
