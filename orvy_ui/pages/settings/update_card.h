#pragma once

#include "pages/settings/settings_card.h"

class QPushButton;

namespace orvy {

class OrvyFieldRow;
class OrvySwitch;

// Update: the check on start-up, where updates come from, and a check now.
class UpdateCard : public SettingsCard
{
    Q_OBJECT
public:
    explicit UpdateCard(SettingsState *state, QWidget *parent = nullptr);

    OrvySwitch *autoSwitch() const { return m_auto; }
    OrvyFieldRow *sourceRow() const { return m_source; }
    QPushButton *checkNowButton() const { return m_check; }
    void redraw() override;

private:
    OrvySwitch *m_auto;
    OrvyFieldRow *m_source;
    QPushButton *m_check;
};

} // namespace orvy
