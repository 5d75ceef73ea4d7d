/*
 * Builds the account page's three parts and wires their signals into one changed() and one toast
 * stream. The parts don't signal each other directly except for sign-out, which clears the
 * fortune.
 */
#include "core/pages/user_state.h"

namespace orvy {

UserState::UserState(ShellController *controller, std::unique_ptr<CustomColorPrompt> colorPrompt,
                     QObject *parent)
    : UserState(controller, std::move(colorPrompt), nullptr, parent)
{
}

// The theme colours receive `m_account`, so that member has to stay declared before
// `m_themeColors`.
UserState::UserState(ShellController *controller, std::unique_ptr<CustomColorPrompt> colorPrompt,
                     std::unique_ptr<PastimeState> pastimes, QObject *parent)
    : QObject(parent)
    , m_account(new AccountState(controller, this))
    , m_themeColors(new ThemeColorState(controller, m_account, std::move(colorPrompt), this))
    , m_pastimes(pastimes ? pastimes.release() : new PastimeState)
{
    // Neither a released nor a fresh PastimeState has been given this parent yet; without it
    // nothing here would delete the object.
    m_pastimes->setParent(this);
    for (PageState *part : std::initializer_list<PageState *> { m_account, m_themeColors })
        connect(part, &PageState::changed, this, &UserState::changed);
    connect(m_pastimes, &PastimeState::changed, this, &UserState::changed);
    connect(m_account, &AccountState::toastRequested, this, &UserState::toastRequested);
    connect(m_themeColors, &ThemeColorState::toastRequested, this, &UserState::toastRequested);
    connect(m_pastimes, &PastimeState::toastRequested, this, &UserState::toastRequested);
    connect(m_account, &AccountState::signedOut, m_pastimes, &PastimeState::clearFortune);
}

UserState::~UserState() = default;

void UserState::open()
{
    m_account->loadUser();
}

} // namespace orvy
