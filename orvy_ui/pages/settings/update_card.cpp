/*
 * Fills a settings card with the automatic check switch, the source row and a button to check now.
 * Clicks go straight to the SettingsState, and redraw() brings the state's values back into the
 * switch and the row.
 */
#include "pages/settings/update_card.h"

#include "core/i18n.h"
#include "core/pages/settings_state.h"
#include "pages/settings/setting_row.h"
#include "widgets/components/orvy_field_row.h"
#include "widgets/components/orvy_hint.h"
#include "widgets/components/orvy_text.h"
#include "widgets/controls/orvy_switch.h"
#include "widgets/orvy_buttons.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

namespace orvy {

UpdateCard::UpdateCard(SettingsState *state, QWidget *parent)
    : SettingsCard(state, T(QStringLiteral("update.title")), parent)
{
    lines()->addWidget(new OrvyHint(T(QStringLiteral("set.checkUpdate.desc"))));
    m_auto = new OrvySwitch;
    lines()->addWidget(
        new SettingRow(T(QStringLiteral("update.auto")), m_auto, SettingRow::Fit::Right, false));
    m_source = new OrvyFieldRow(T(QStringLiteral("update.source")), QString(), true);
    lines()->addWidget(m_source);
    m_check = orvyButton(OrvyButtonRole::Filled, T(QStringLiteral("update.checkNow")),
                         QStringLiteral("sync"));
    auto *buttonRow = new QHBoxLayout;
    buttonRow->addWidget(m_check);
    // The stretch takes the spare width, so the button keeps its natural size at the start of the
    // row.
    buttonRow->addStretch(1);
    lines()->addLayout(buttonRow);

    connect(m_auto, &OrvySwitch::clicked, state, &SettingsState::setAutoUpdate);
    connect(m_check, &QPushButton::clicked, state, &SettingsState::checkNow);
}

void UpdateCard::redraw()
{
    // The switch follows shownAutoUpdate(), not the record that the source row reads. A click's
    // own effect on the switch lasts only until this line sets it from the state again.
    m_auto->setChecked(state()->shownAutoUpdate());
    m_source->valueText()->setText(state()->record().updateRepository);
}

} // namespace orvy
