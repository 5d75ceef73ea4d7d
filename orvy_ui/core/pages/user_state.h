#pragma once

#include "core/outcome.h"
#include "core/pages/account_state.h"
#include "core/pages/custom_color_prompt.h"
#include "core/pages/pastime_state.h"
#include "core/pages/theme_color_state.h"

#include <QObject>
#include <QString>

#include <memory>

namespace orvy {

// The account page's state, in its three parts: the account (sign-in state,
// login, registration, daily sign-in), the theme colours bought with points,
// and the two pastimes (fortune roll, random pick) that need no account. It
// owns them, speaks for all three with one changed() and one stream of
// transient notices, and clears the fortune when the user signs out. Its
// owner (the page) destroying it is the page closing.
class UserState : public QObject
{
    Q_OBJECT
public:
    // The controller outlives the state; `colorPrompt` asks for a custom
    // colour. `pastimes` is for tests (a timer they fire themselves); a
    // fresh one otherwise.
    UserState(ShellController *controller, std::unique_ptr<CustomColorPrompt> colorPrompt,
              QObject *parent = nullptr);
    UserState(ShellController *controller, std::unique_ptr<CustomColorPrompt> colorPrompt,
              std::unique_ptr<PastimeState> pastimes, QObject *parent = nullptr);
    ~UserState() override;

    AccountState &account() const { return *m_account; }
    ThemeColorState &themeColors() const { return *m_themeColors; }
    PastimeState &pastimes() const { return *m_pastimes; }

    // The page has opened: load the user (not waited for).
    void open();

Q_SIGNALS:
    void changed();
    // A transient notice for the page to show, replacing the one on screen,
    // with what it reports: a success, a failure (a refusal included), or
    // plain information. An event rather than a field: nothing is drawn from
    // it once it is gone.
    void toastRequested(const QString &text, OrvyOutcome outcome);

private:
    AccountState *m_account;
    ThemeColorState *m_themeColors;
    PastimeState *m_pastimes;
};

} // namespace orvy
