/*
 * Declares a card that makes its three widgets once and hands out plain pointers to them; Qt's
 * parent tree owns them, so callers must not delete them.
 */
#pragma once

#include "pages/settings/settings_card.h"

namespace orvy {

class LanguageList;
class SettingRow;
class SteppedSlider;

// General: the interface language and the render frame rate.
class GeneralCard : public SettingsCard
{
    Q_OBJECT
public:
    explicit GeneralCard(SettingsState *state, QWidget *parent = nullptr);

    LanguageList *languageList() const { return m_language; }
    SteppedSlider *fpsSlider() const { return m_fps; }
    SettingRow *fpsRow() const { return m_fpsRow; }
    void redraw() override;

private:
    LanguageList *m_language;
    SteppedSlider *m_fps;
    SettingRow *m_fpsRow;
};

} // namespace orvy
