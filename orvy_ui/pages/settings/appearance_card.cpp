/*
 * Offers the theme mode as three segments and places the display block below them. A pick is
 * turned into a mode and handed to the settings state; redraw() goes the other way, selecting the
 * segment of the mode the state shows and then refreshing the display block.
 */
#include "pages/settings/appearance_card.h"

#include "core/i18n.h"
#include "core/pages/settings_state.h"
#include "pages/settings/display_block.h"
#include "widgets/components/orvy_hint.h"
#include "widgets/controls/orvy_segmented_buttons.h"

#include <QVBoxLayout>

namespace orvy {

namespace {

// The segments in the order of the modes.
constexpr OrvyThemeMode kModes[]
    = { OrvyThemeMode::Dark, OrvyThemeMode::Light, OrvyThemeMode::System };

// System gives 2; a mode missing from the table falls back to 0, the Dark segment.
int segmentOf(OrvyThemeMode mode)
{
    for (int i = 0; i < 3; ++i) {
        if (kModes[i] == mode)
            return i;
    }
    return 0;
}

} // namespace

AppearanceCard::AppearanceCard(SettingsState *state, QWidget *parent)
    : SettingsCard(state, T(QStringLiteral("set.appearance")), parent)
{
    lines()->addWidget(new OrvyHint(T(QStringLiteral("set.theme.desc"))));
    // Only the position ties a segment to its mode, so this order must match kModes.
    m_theme = new OrvySegmentedButtons(
        { { T(QStringLiteral("set.theme.dark")), QStringLiteral("dark_mode") },
          { T(QStringLiteral("set.theme.light")), QStringLiteral("light_mode") },
          { T(QStringLiteral("set.theme.system")), QStringLiteral("brightness_auto") } },
        segmentOf(state->shownThemeMode()));
    m_theme->setAccessibleName(T(QStringLiteral("set.appearance")));
    lines()->addWidget(m_theme);
    // The index is clamped before the lookup: -1 would read entry 0, never memory outside the
    // table.
    connect(m_theme, &OrvySegmentedButtons::selectionChanged, state,
            [state](int index) { state->pickTheme(kModes[qBound(0, index, 2)]); });
    m_display = new DisplayBlock(state);
    lines()->addWidget(m_display);
}

void AppearanceCard::redraw()
{
    m_theme->setSelected(segmentOf(state()->shownThemeMode()));
    m_display->redraw();
}

} // namespace orvy
