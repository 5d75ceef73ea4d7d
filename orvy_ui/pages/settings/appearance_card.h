#pragma once

#include "pages/settings/settings_card.h"

namespace orvy {

class DisplayBlock;
class OrvySegmentedButtons;

// Appearance: dark, light or following the system; then contrast and display size.
class AppearanceCard : public SettingsCard
{
    Q_OBJECT
public:
    explicit AppearanceCard(SettingsState *state, QWidget *parent = nullptr);

    OrvySegmentedButtons *themeChoice() const { return m_theme; }
    DisplayBlock *display() const { return m_display; }
    void redraw() override;

private:
    OrvySegmentedButtons *m_theme;
    DisplayBlock *m_display;
};

} // namespace orvy
