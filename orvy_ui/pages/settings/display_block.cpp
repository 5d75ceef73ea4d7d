/*
 * Lets the user choose contrast and display size through two segmented controls. Each pick is
 * translated from a segment index to a value through a table and sent to the settings state;
 * redraw() translates the state's values back to segments and shows or hides the restart note. The
 * constructor ends with redraw(), and AppearanceCard calls it again on its own redraw.
 */
#include "pages/settings/display_block.h"

#include "core/i18n.h"
#include "core/pages/settings_state.h"
#include "widgets/components/orvy_hint.h"
#include "widgets/controls/orvy_segmented_buttons.h"

#include "common/launcher_look.h"

#include <QVBoxLayout>

namespace orvy {

namespace {

// The order must match the contrast segments built below, as contrastSegment() also assumes: 0 is
// standard, 1 is high.
constexpr OrvyContrast kContrasts[] = { OrvyContrast::Standard, OrvyContrast::High };

int contrastSegment(OrvyContrast contrast)
{
    return contrast == OrvyContrast::High ? 1 : 0;
}

// Only an exact match counts: a percentage not in the table selects the first segment, not the
// nearest size.
int sizeSegment(int percent)
{
    for (int i = 0; i < int(std::size(LauncherLook::kScales)); ++i) {
        if (LauncherLook::kScales[i] == percent)
            return i;
    }
    return 0;
}

OrvyText *lineTitle(const QString &text)
{
    return new OrvyText(text, { 13, QFont::DemiBold, 0, 1.5, &OrvyColors::ink });
}

} // namespace

DisplayBlock::DisplayBlock(SettingsState *state, QWidget *parent)
    : QWidget(parent)
    , m_state(state)
{
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 4, 0, 0);
    column->setSpacing(8);

    column->addWidget(lineTitle(T(QStringLiteral("set.contrast"))));
    column->addWidget(new OrvyHint(T(QStringLiteral("set.contrast.desc"))));
    m_contrast = new OrvySegmentedButtons(
        { { T(QStringLiteral("set.contrast.standard")), QStringLiteral("brightness_6") },
          { T(QStringLiteral("set.contrast.high")), QStringLiteral("contrast") } },
        contrastSegment(state->shownContrast()));
    m_contrast->setAccessibleName(T(QStringLiteral("set.contrast")));
    column->addWidget(m_contrast);
    column->addSpacing(6);

    column->addWidget(lineTitle(T(QStringLiteral("set.uiScale"))));
    column->addWidget(new OrvyHint(T(QStringLiteral("set.uiScale.desc"))));
    QList<OrvySegmentedButtons::Segment> sizes;
    // Built from the table in its own order, so segment i stands for kScales[i]; an entry of 100
    // would read "100 %". The second field, the icon name in the contrast segments, stays empty
    // here.
    for (const int percent : LauncherLook::kScales)
        sizes.append({ QStringLiteral("%1 %").arg(percent), QString() });
    m_size = new OrvySegmentedButtons(sizes, sizeSegment(state->shownUiScale()));
    m_size->setAccessibleName(T(QStringLiteral("set.uiScale")));
    column->addWidget(m_size);
    m_note = new OrvyText(T(QStringLiteral("set.uiScale.nextStart")),
                          { 12, QFont::DemiBold, 0, 1.5, &OrvyColors::warn });
    column->addWidget(m_note);

    // Clamping keeps the lookup inside the table: -1 would pick standard and 2 would pick high.
    connect(m_contrast, &OrvySegmentedButtons::selectionChanged, state,
            [state](int index) { state->pickContrast(kContrasts[qBound(0, index, 1)]); });
    // The upper limit 4 is written out, while sizeSegment() measures the table, so a change in the
    // number of sizes has to be carried over here.
    connect(m_size, &OrvySegmentedButtons::selectionChanged, state,
            [state](int index) { state->pickUiScale(LauncherLook::kScales[qBound(0, index, 4)]); });
    // Needed for the note, which would otherwise show along with the block even when no restart is
    // awaited.
    redraw();
}

void DisplayBlock::redraw()
{
    m_contrast->setSelected(contrastSegment(m_state->shownContrast()));
    m_size->setSelected(sizeSegment(m_state->shownUiScale()));
    m_note->setVisible(m_state->uiScaleWaitsForRestart());
}

} // namespace orvy
