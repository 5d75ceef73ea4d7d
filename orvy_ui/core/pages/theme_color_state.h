#pragma once

#include "core/outcome.h"
#include "core/pages/custom_color_prompt.h"
#include "core/pages/page_state.h"
#include "core/pages/theme_color.h"

#include <QString>

#include <memory>

#include <qcoro/qcorotask.h>

namespace orvy {

class AccountState;

// The theme colours bought with points: what the theme card draws for the
// signed-in user and the two ways to change the colour (a preset, a custom
// colour asked for first). The backend decides what is allowed, what it costs
// and what it gives back; its reply's user replaces the account's.
class ThemeColorState : public PageState
{
    Q_OBJECT
public:
    // The controller and the account outlive the state; `colorPrompt` asks
    // for a custom colour.
    ThemeColorState(ShellController *controller, AccountState *account,
                    std::unique_ptr<CustomColorPrompt> colorPrompt, QObject *parent = nullptr);
    ~ThemeColorState() override;

    // What the theme card draws: points (0 without a user) and colour in force.
    ThemeCardRules themeRules() const;

    QCoro::Task<> changeTheme(QString colour);
    QCoro::Task<> pickCustomColor();

Q_SIGNALS:
    void toastRequested(const QString &text, OrvyOutcome outcome);

private:
    AccountState *m_account;
    std::unique_ptr<CustomColorPrompt> m_colorPrompt;
};

} // namespace orvy
