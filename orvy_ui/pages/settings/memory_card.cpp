/*
 * Offers an automatic memory budget or a fixed size on a slider, with a line on usage beneath. The
 * controls' signals go to SettingsState, and redraw() reads everything back from it, including
 * whether the slider can be moved, so the card decides nothing itself.
 */
#include "pages/settings/memory_card.h"

#include "core/i18n.h"
#include "core/pages/settings_state.h"
#include "pages/settings/setting_row.h"
#include "pages/settings/stepped_slider.h"
#include "widgets/components/orvy_hint.h"
#include "widgets/controls/orvy_switch.h"

#include <QVBoxLayout>

namespace orvy {

MemoryCard::MemoryCard(SettingsState *state, QWidget *parent)
    : SettingsCard(state, T(QStringLiteral("set.memory")), parent)
{
    lines()->addWidget(new OrvyHint(T(QStringLiteral("set.memory.desc"))));
    m_auto = new OrvySwitch;
    lines()->addWidget(new SettingRow(T(QStringLiteral("set.memory.auto")), m_auto,
                                      SettingRow::Fit::Right, false));
    m_slider = new SteppedSlider(SettingsState::kMemoryRange, [](int value) {
        return QString::number(value) + QStringLiteral(" MB");
    });
    // With an empty label SettingRow makes no label text and names no control, so labelText() is
    // null here. The value text is still asked for, because redraw() writes to it.
    m_sliderRow = new SettingRow(QString(), m_slider, SettingRow::Fit::Fill, true);
    // The row has no label of its own; the card's title says what it sets.
    m_slider->setAccessibleName(T(QStringLiteral("set.memory")));
    lines()->addWidget(m_sliderRow);
    m_usage = new OrvyHint(QString());
    lines()->addWidget(m_usage);
    lines()->addWidget(new OrvyHint(T(QStringLiteral("set.memory.hint"))));

    connect(m_auto, &OrvySwitch::clicked, state, &SettingsState::setMemoryAuto);
    connect(m_slider, &SteppedSlider::dragged, state, &SettingsState::dragMemory);
    connect(m_slider, &SteppedSlider::released, state, &SettingsState::releaseMemory);
}

void MemoryCard::redraw()
{
    m_auto->setChecked(state()->shownMemoryAuto());
    m_slider->setEnabled(state()->memorySliderEnabled());
    // The slider gets the rounded figure, while the text beside it is worded by the state and not
    // taken from the slider.
    m_slider->showValue(SteppedRange::rounded(state()->shownMemoryMb()));
    m_sliderRow->valueText()->setText(state()->memoryText());
    m_usage->setText(state()->memoryUsageText());
}

} // namespace orvy
