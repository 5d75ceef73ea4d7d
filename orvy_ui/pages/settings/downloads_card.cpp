#include "pages/settings/downloads_card.h"

#include "core/i18n.h"
#include "core/pages/settings_state.h"
#include "pages/settings/setting_row.h"
#include "widgets/components/orvy_hint.h"
#include "widgets/controls/orvy_switch.h"

#include <QSignalBlocker>
#include <QSpinBox>
#include <QVBoxLayout>

namespace orvy {

DownloadsCard::DownloadsCard(SettingsState *state, QWidget *parent)
    : SettingsCard(state, T(QStringLiteral("set.downloads")), parent)
{
    lines()->addWidget(new OrvyHint(T(QStringLiteral("set.downloadLimit.desc"))));
    m_limited = new OrvySwitch;
    lines()->addWidget(new SettingRow(T(QStringLiteral("set.downloadLimit")), m_limited,
                                      SettingRow::Fit::Right, false));
    m_speed = new QSpinBox;
    m_speed->setRange(SettingsState::kLeastDownloadLimitKBps,
                      SettingsState::kMostDownloadLimitKBps);
    m_speed->setSingleStep(256);
    m_speed->setSuffix(QStringLiteral(" KB/s"));
    m_speed->setGroupSeparatorShown(true);
    // A typed number is saved once, when it is confirmed (Enter or leaving the
    // field), not at every digit; the arrows save each step.
    m_speed->setKeyboardTracking(false);
    m_speedRow = new SettingRow(T(QStringLiteral("set.downloadLimit.speed")), m_speed,
                                SettingRow::Fit::Right, false);
    lines()->addWidget(m_speedRow);

    connect(m_limited, &OrvySwitch::clicked, state, &SettingsState::setDownloadLimited);
    connect(m_speed, &QSpinBox::valueChanged, state, &SettingsState::setDownloadLimitKBps);
}

void DownloadsCard::redraw()
{
    m_limited->setChecked(state()->shownDownloadLimited());
    m_speed->setEnabled(state()->shownDownloadLimited());
    // Only a value that differs is set, so a number being typed stays; the
    // field's own change is not sent back.
    if (m_speed->value() != state()->shownDownloadLimitKBps()) {
        const QSignalBlocker quiet(m_speed);
        m_speed->setValue(state()->shownDownloadLimitKBps());
    }
}

} // namespace orvy
