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

// The symbol and colour of an outcome; `plain` for None.
OrvyOutcomeLook outcomeLook(OrvyOutcome outcome, const OrvyOutcomeLook &plain);
// The accessible role of a widget that shows an outcome; `plain` for None.
QAccessible::Role outcomeRole(OrvyOutcome outcome, QAccessible::Role plain);

} // namespace orvy
