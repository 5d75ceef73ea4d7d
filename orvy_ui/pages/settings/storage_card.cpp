/*
 * Fills a settings card with two path rows and two buttons. The constructor builds the rows with
 * empty values and wires the buttons straight to the SettingsState, so the card handles no click
 * itself. Paths travel the other way, from the state's record into the rows, whenever redraw()
 * runs.
 */
#include "pages/settings/storage_card.h"

#include "core/i18n.h"
#include "core/pages/settings_state.h"
#include "widgets/components/orvy_field_row.h"
#include "widgets/components/orvy_text.h"
#include "widgets/controls/orvy_wrap_layout.h"
#include "widgets/orvy_buttons.h"

#include <QPushButton>
#include <QVBoxLayout>

namespace orvy {

StorageCard::StorageCard(SettingsState *state, QWidget *parent)
    : SettingsCard(state, T(QStringLiteral("set.storage")), parent)
{
    // The rows get a layout of their own so that they can touch, whatever spacing lines() puts
    // between its entries.
    auto *rows = new QVBoxLayout;
    rows->setSpacing(0);
    m_model = new OrvyFieldRow(T(QStringLiteral("set.modelDir")), QString(), true);
    m_data = new OrvyFieldRow(T(QStringLiteral("set.dataDir")), QString(), true);
    rows->addWidget(m_model);
    rows->addWidget(m_data);
    lines()->addLayout(rows);

    // Side by side, one under the other on a narrow card.
    auto *buttons = new QWidget;
    auto *wrap = new OrvyWrapLayout(buttons, 12, 12);
    wrap->setContentsMargins(0, 0, 0, 0);
    m_open = orvyButton(OrvyButtonRole::Outlined, T(QStringLiteral("set.openFolder")),
                        QStringLiteral("folder_open"));
    m_clear = orvyButton(OrvyButtonRole::Outlined, T(QStringLiteral("set.clearCache")),
                         QStringLiteral("delete_outline"));
    wrap->addWidget(m_open);
    wrap->addWidget(m_clear);
    lines()->addWidget(buttons);

    connect(m_open, &QPushButton::clicked, state, &SettingsState::openModelFolder);
    connect(m_clear, &QPushButton::clicked, state, &SettingsState::clearCache);
}

// The constructor leaves both values blank, so the paths appear only once this has run.
void StorageCard::redraw()
{
    m_model->valueText()->setText(state()->record().modelRoot);
    m_data->valueText()->setText(state()->record().dataRoot);
}

} // namespace orvy
