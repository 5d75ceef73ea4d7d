#pragma once

#include "core/outcome.h"
#include "theme/orvy_color_ref.h"

#include <QAccessible>
#include <QString>

namespace orvy {

struct OrvyOutcomeLook
{
    QString symbol;
    OrvyColorRef color;
};

// Where an outcome's symbol stands: on its own, beside a message or in a
// toast, a success is a ringed check; inline with a short label, as in a
// pill, the bare check, which a ring at that size would crowd.
enum class OrvyOutcomeMark { Standalone, Inline };

// The symbol and colour of an outcome; `plain` for None.
OrvyOutcomeLook outcomeLook(OrvyOutcome outcome, const OrvyOutcomeLook &plain,
                            OrvyOutcomeMark mark = OrvyOutcomeMark::Standalone);
// The accessible role of a widget that shows an outcome; `plain` for None.
QAccessible::Role outcomeRole(OrvyOutcome outcome, QAccessible::Role plain);

} // namespace orvy
