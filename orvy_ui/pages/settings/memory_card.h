#pragma once

#include "pages/settings/settings_card.h"

namespace orvy {

class OrvyHint;
class OrvySwitch;
class SettingRow;
class SteppedSlider;

// Memory: the budget handed to models, automatic or a fixed size.
class MemoryCard : public SettingsCard
{
    Q_OBJECT
public:
    explicit MemoryCard(SettingsState *state, QWidget *parent = nullptr);

    OrvySwitch *autoSwitch() const { return m_auto; }
    SteppedSlider *slider() const { return m_slider; }
    SettingRow *sliderRow() const { return m_sliderRow; }
    OrvyHint *usageHint() const { return m_usage; }
    void redraw() override;

private:
    OrvySwitch *m_auto;
    SteppedSlider *m_slider;
    SettingRow *m_sliderRow;
    OrvyHint *m_usage;
};

} // namespace orvy
