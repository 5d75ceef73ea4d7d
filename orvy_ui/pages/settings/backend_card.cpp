/*
 * Shows four facts about the backend as rows of label and value. The constructor lays the rows out
 * with empty values, and redraw() fills them from the settings state, so the card has nothing to
 * show until redraw() is first called.
 */
#include "pages/settings/backend_card.h"

#include "core/i18n.h"
#include "core/pages/settings_state.h"
#include "widgets/components/orvy_field_row.h"
#include "widgets/components/orvy_hint.h"
#include "widgets/components/orvy_text.h"

#include <QVBoxLayout>

namespace orvy {

namespace {

// The switch has no default, so a compiler that checks enum switches can point out a tone added
// later. Muted leaves the switch and shares the last return with any value outside the enum.
OrvyColorRef toneColour(SettingsState::HostLine::Tone tone)
{
    switch (tone) {
    case SettingsState::HostLine::Tone::Ok:
        return &OrvyColors::ok;
    case SettingsState::HostLine::Tone::Danger:
        return &OrvyColors::danger;
    case SettingsState::HostLine::Tone::Muted:
        break;
    }
    return &OrvyColors::muted;
}

} // namespace

BackendCard::BackendCard(SettingsState *state, QWidget *parent)
    : SettingsCard(state, T(QStringLiteral("set.backend")), parent)
{
    lines()->addWidget(new OrvyHint(T(QStringLiteral("set.backend.desc"))));
    auto *rows = new QVBoxLayout;
    rows->setSpacing(0);
    // "API" reads the same in both languages.
    m_api = new OrvyFieldRow(QStringLiteral("API"), QString(), true);
    m_version = new OrvyFieldRow(T(QStringLiteral("set.version")), QString(), false);
    m_platform = new OrvyFieldRow(T(QStringLiteral("set.platform")), QString(), false);
    m_host = new OrvyFieldRow(T(QStringLiteral("set.backend.ui")), QString(), false);
    for (OrvyFieldRow *row : { m_api, m_version, m_platform, m_host })
        rows->addWidget(row);
    lines()->addLayout(rows);
}

void BackendCard::redraw()
{
    m_api->valueText()->setText(state()->apiBaseUrl());
    m_version->valueText()->setText(state()->record().version);
    m_platform->valueText()->setText(state()->record().platform);
    // Taken once and kept, so that the text and its colour come from the same answer of the state.
    const SettingsState::HostLine host = state()->hostLine();
    m_host->valueText()->setText(host.text);
    m_host->valueText()->setColour(toneColour(host.tone));
}

} // namespace orvy
