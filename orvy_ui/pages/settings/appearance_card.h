#pragma once

#include "pages/settings/settings_card.h"

namespace orvy {

class OrvySegmentedButtons;

// Appearance: dark, light or following the system.
class AppearanceCard : public SettingsCard
{
    Q_OBJECT
public:
    explicit AppearanceCard(SettingsState *state, QWidget *parent = nullptr);

    OrvySegmentedButtons *themeChoice() const { return m_theme; }
    void redraw() override;

private:
    OrvySegmentedButtons *m_theme;
};

} // namespace orvy
