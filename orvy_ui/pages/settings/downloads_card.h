#pragma once

#include "pages/settings/settings_card.h"

class QSpinBox;

namespace orvy {

class OrvySwitch;
class SettingRow;

// Downloads: a cap on the speed of all downloads together, a switch and the
// highest speed in KB/s, which can be set only while the switch is on.
class DownloadsCard : public SettingsCard
{
    Q_OBJECT
public:
    explicit DownloadsCard(SettingsState *state, QWidget *parent = nullptr);

    OrvySwitch *limitSwitch() const { return m_limited; }
    QSpinBox *speedField() const { return m_speed; }
    SettingRow *speedRow() const { return m_speedRow; }
    void redraw() override;

private:
    OrvySwitch *m_limited;
    QSpinBox *m_speed;
    SettingRow *m_speedRow;
};

} // namespace orvy
