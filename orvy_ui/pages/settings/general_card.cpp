/*
 * Shows the interface language and the render frame rate and passes the user's changes to
 * SettingsState. The card stores neither value: the controls' signals go straight to the state,
 * and redraw() copies the state's values back into the controls.
 */
#include "pages/settings/general_card.h"

#include "core/i18n.h"
#include "core/pages/settings_state.h"
#include "pages/settings/language_list.h"
#include "pages/settings/setting_row.h"
#include "pages/settings/stepped_slider.h"
#include "widgets/components/orvy_hint.h"

#include <QVBoxLayout>

namespace orvy {

GeneralCard::GeneralCard(SettingsState *state, QWidget *parent)
    : SettingsCard(state, T(QStringLiteral("set.general")), parent)
{
    m_language = new LanguageList;
    lines()->addWidget(new SettingRow(T(QStringLiteral("set.language")), m_language,
                                      SettingRow::Fit::Fill, false));
    m_fps = new SteppedSlider(SettingsState::kFpsRange,
                              [](int value) { return QString::number(value); });
    // The last argument asks for a value text; redraw() writes to valueText(), which is null in a
    // row made without one.
    m_fpsRow = new SettingRow(T(QStringLiteral("set.fps")), m_fps, SettingRow::Fit::Fill, true);
    lines()->addWidget(m_fpsRow);
    lines()->addWidget(new OrvyHint(T(QStringLiteral("set.fps.desc"))));

    connect(m_language, &LanguageList::picked, state, &SettingsState::pickLanguage);
    connect(m_fps, &SteppedSlider::dragged, state, &SettingsState::dragRenderFps);
    connect(m_fps, &SteppedSlider::released, state, &SettingsState::releaseRenderFps);
}

void GeneralCard::redraw()
{
    m_language->showChoices(state()->languageChoices(), state()->selectedLanguage());
    m_fps->showValue(state()->shownRenderFps());
    m_fpsRow->valueText()->setText(state()->fpsText());
}

} // namespace orvy
